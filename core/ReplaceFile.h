#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/CommandMessages.h"
#include "core/FileCommands.h"
#include "core/FileSystemCalls.h"

namespace quenmire {

struct ReplaceRequest {
  CommandKind Kind = CommandKind::Encrypt;
  std::string Path;
  std::string TargetPath;     // in the same folder as Path
  std::string_view KeyBytes;  // the key as the engine takes it
  // Rekey: the new key; the result replaces the file under its own name
  // (TargetPath is Path).
  std::string_view NewKeyBytes = {};
  std::size_t PieceLength = 0;  // bytes read and ciphered at a time
};

// Replaces the file at Path by its encrypted or decrypted form under
// TargetPath (rekey: by its form under the new key, under its own name),
// piece by piece, so that at every instant the original is intact under its
// name, or the complete result is under the target name, or both. The steps,
// in ReplaceFile.cpp's order:
//   OpenOriginal      open the folder and the file in it (held by descriptor
//                     from then on); SweepFolder: remove the temporaries of
//                     killed commands, put back the originals they left
//                     aside (StaleTemporaries.h, StaleOriginals.h); refuse a
//                     result in another folder or an unremovable original;
//   CheckRoom         refuse when the disk lacks room for the result;
//   TestKey           (decrypt, rekey) decrypt the first 40 bytes, refuse a
//                     wrong key;
//   CreateResult      a new file with no name yet (NewFile.h);
//   WriteResult       the cipher's pass over the file into it;
//   SettleLength      record the plain length, or drop the padding;
//   CompleteAndCheck  owner, access, times, fsync; refuse a changed file;
//   PutOverOriginal   (rekey) a hidden name, then one rename over the
//                     original (NameOverOriginal.h); done;
//   PutBesideOriginal the target name, never over another file;
//   RemoveOriginalDurably  fsync the folder, remove the original only if it
//                     is exactly the file read (OriginalRemoval.h), fsync.
// A failure or a change of the file before the naming leaves the original
// alone and removes what was made; a failure to remove the original leaves
// both.
CommandResult ReplaceFile(const ReplaceRequest& Request, const CommandHooks& Hooks,
                          const FileSystemCalls& Calls);

// For a command refused because its result's name is taken: what killed
// commands left in the folder of Path goes all the same (SweepFolder above),
// so that a crash between the naming of a result and the removal of its
// original leaves the two files, and no hidden third name, after the next
// command.
void SweepBeforeRefusal(const std::string& Path, const CommandHooks& Hooks,
                        const FileSystemCalls& Calls);

}  // namespace quenmire
