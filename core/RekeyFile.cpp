/*
 * Rekeys an encrypted file in place. The old key is checked as for a rekey and the new one as for
 * an encryption, each into its own locked buffer. The file must carry an encrypted name before
 * ReplaceFile writes the result under the same path. RekeyFile does the same with the system's
 * calls.
 */
#include "core/CommandChecks.h"
#include "core/FileCommandsWithCalls.h"
#include "core/ReplaceFile.h"
#include "core/format/FormatFacts.h"
#include "engine/LockedMemory.h"
#include "engine/SecureWipe.h"

namespace quenmire {

CommandResult RekeyFileWith(const std::string& Path, const std::string& OldKey,
                            const std::string& NewKey, const CommandHooks& Hooks,
                            const FileSystemCalls& Calls, std::size_t PieceLength) {
  LockedText OldBytes(MaxKeyLength), NewBytes(MaxKeyLength);
  if (auto Refusal = CheckCommandInput(CommandKind::Rekey, Path, OldKey, Calls, *OldBytes)) {
    return *Refusal;
  }
  // The new key passes the checks of an encryption.
  if (auto Refusal = CheckCommandInput(CommandKind::Encrypt, Path, NewKey, Calls, *NewBytes)) {
    return *Refusal;
  }
  if (!IsEncryptedName(Path)) return NotEncryptedNameResult(Path);
  // KeyBytes and NewKeyBytes view the locked buffers, which stay alive until ReplaceFile has
  // returned.
  return ReplaceFile({.Kind = CommandKind::Rekey,
                      .Path = Path,
                      .TargetPath = Path,
                      .KeyBytes = *OldBytes,
                      .NewKeyBytes = *NewBytes,
                      .PieceLength = PieceLength},
                     Hooks, Calls);
}

CommandResult RekeyFile(const std::string& Path, const std::string& OldKey,
                        const std::string& NewKey, const CommandHooks& Hooks) {
  return RekeyFileWith(Path, OldKey, NewKey, Hooks, SystemCalls());
}

}  // namespace quenmire
