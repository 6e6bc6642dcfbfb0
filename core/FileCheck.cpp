#include "FileCheck.h"

#include <sys/stat.h>

namespace quenmire {

bool IsOrdinaryFile(const std::string& Path) {
  const std::string::size_type Slash = Path.rfind('/');
  const std::string Name = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
  if (Name.empty() || Name.front() == '.') return false;
  struct stat Status {};
  // lstat: a symbolic link is not followed and does not count as a file.
  if (lstat(Path.c_str(), &Status) != 0) return false;
  return S_ISREG(Status.st_mode);
}

}  // namespace quenmire
