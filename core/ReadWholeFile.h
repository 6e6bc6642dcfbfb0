#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

#include "FileSystemCalls.h"

namespace quenmire {

struct FileContents {
  std::string Bytes;
  mode_t Mode = 0;          // st_mode of the file that was read
  timespec ModifiedTime{};  // its modification time
};

// Reads the whole regular file at Path (a symbolic link is not followed).
// Returns 0, or the errno of the step that failed. May throw std::bad_alloc.
int ReadWholeFile(const std::string& Path, const FileSystemCalls& Calls, FileContents& Contents);

}  // namespace quenmire
