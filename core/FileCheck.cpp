#include "core/FileCheck.h"

#include <fcntl.h>

#include "core/replace/PathParts.h"

namespace quenmire {

bool IsOrdinaryFile(const std::string& Path, const FileSystemCalls& Calls) {
  const PathParts Parts = SplitPath(Path);
  if (Parts.Name.empty() || Parts.Name[0] == '.') return false;
  struct stat Status {};
  // A symbolic link is not followed and does not count as a file.
  if (Calls.FStatAt(AT_FDCWD, Path.c_str(), &Status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return S_ISREG(Status.st_mode);
}

}  // namespace quenmire
