#pragma once
// Ways to swap one system call of the file commands for a failing one.

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <memory>

#include "core/FileSystemCalls.h"

namespace quenmire::testing {

// A call that fails with Error the first time Condition holds, and is the
// real call otherwise.
template <typename Condition, typename Result, typename... Arguments>
std::function<Result(Arguments...)> FailOnce(std::function<Result(Arguments...)> Real,
                                             Condition When, int Error) {
  auto Failed = std::make_shared<bool>(false);
  return [Real, When, Error, Failed](Arguments... Values) -> Result {
    if (!*Failed && When(Values...)) {
      *Failed = true;
      errno = Error;
      return -1;
    }
    return Real(Values...);
  };
}

inline const auto Always = [](auto...) { return true; };

inline bool IsFolder(int Fd) {
  struct stat Status {};
  return fstat(Fd, &Status) == 0 && S_ISDIR(Status.st_mode);
}

inline bool IsUnnamedFileOpen(int Flags) {
  return (Flags & O_TMPFILE) == O_TMPFILE;
}

// The file system has no unnamed files: the commands fall back to a hidden
// temporary name.
inline void WithoutUnnamedFiles(FileSystemCalls& Calls) {
  Calls.OpenAt = [Real = Calls.OpenAt](int Dir, const char* Name, int Flags, mode_t Mode) {
    if (IsUnnamedFileOpen(Flags)) {
      errno = EOPNOTSUPP;
      return -1;
    }
    return Real(Dir, Name, Flags, Mode);
  };
}

// Folder fsync number N fails (1: after the result is named, 2: after the
// original is removed).
inline std::function<int(int)> FailFolderSync(int N, int Error) {
  auto Count = std::make_shared<int>(0);
  return [N, Error, Count](int Fd) {
    if (IsFolder(Fd) && ++*Count == N) {
      errno = Error;
      return -1;
    }
    return SystemCalls().FSync(Fd);
  };
}

}  // namespace quenmire::testing
