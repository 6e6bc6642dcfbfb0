#include "FileCheck.h"

#include <sys/stat.h>

#include "PathParts.h"

namespace quenmire {

bool IsOrdinaryFile(const std::string& Path) {
  const PathParts Parts = SplitPath(Path);
  if (Parts.Name.empty() || Parts.Name[0] == '.') return false;
  struct stat Status {};
  // lstat: a symbolic link is not followed and does not count as a file.
  if (lstat(Path.c_str(), &Status) != 0) return false;
  return S_ISREG(Status.st_mode);
}

}  // namespace quenmire
