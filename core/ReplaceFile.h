#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

#include "CommandMessages.h"
#include "FileCommands.h"
#include "FileSystemCalls.h"

namespace quenmire {

struct ReplaceRequest {
  std::string OriginalPath;
  std::string TargetPath;     // in the same folder as OriginalPath
  std::string_view NewBytes;  // what the target is to hold
  mode_t Mode = 0;            // the original's mode: its permission bits are kept
  timespec ModifiedTime{};    // the original's modification time, kept too
};

// Replaces the original by a file named TargetPath holding NewBytes, so that
// at every instant the original is intact under its name, or the complete
// result is under the target name, or both:
//   1. write the bytes to a new temporary file in the same folder, fsync it;
//   2. give it the target name without replacing anything, fsync the folder;
//   3. remove the original, fsync the folder.
// A failure in 1 or 2 leaves the original alone and removes what was made;
// a failure to remove the original leaves both (OriginalNotRemoved).
CommandResult ReplaceFile(const ReplaceRequest& Request, CommandKind Kind,
                          const FileSystemCalls& Calls);

}  // namespace quenmire
