#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "CommandMessages.h"
#include "FileCommands.h"
#include "FileSystemCalls.h"

namespace quenmire {

struct ReplaceRequest {
  CommandKind Kind = CommandKind::Encrypt;
  std::string Path;
  std::string TargetPath;     // in the same folder as Path
  std::string_view KeyBytes;  // the key as the engine takes it
  // Rekey: the new key; the result replaces the file under its own name
  // (TargetPath is Path).
  std::string_view NewKeyBytes = {};
  std::size_t ChunkSize = 0;  // bytes read and ciphered at a time
};

// Replaces the file at Path by its encrypted or decrypted form under
// TargetPath, reading, ciphering and writing it piece by piece, so that at
// every instant the original is intact under its name, or the complete
// result is under the target name, or both:
//   1. open the folder, the file in it, and check the folder has room;
//   2. (decrypt) test the key on the first 40 bytes;
//   3. write the result to a new file that has no name yet;
//   4. if the file is unchanged, give the result its name;
//   5. if what stands under the file's name is still exactly the file that
//      was read, remove it (RemoveOriginal), else remove the result.
// A failure or a change of the file before 5 leaves the original alone and
// removes what was made; a failure to remove the original leaves both.
CommandResult ReplaceFile(const ReplaceRequest& Request, const CommandHooks& Hooks,
                          const FileSystemCalls& Calls);

}  // namespace quenmire
