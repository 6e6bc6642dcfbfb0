/*
 * Decrypts an encrypted file in place of itself. DecryptFileWith checks the path and key, refuses
 * a name without the encrypted ending, checks that the plain name is free, then hands the work to
 * ReplaceFile; DecryptFile runs it with the real system calls.
 */
#include "core/CommandChecks.h"
#include "core/FileCommandsWithCalls.h"
#include "core/ReplaceFile.h"
#include "core/format/FormatFacts.h"
#include "engine/LockedMemory.h"
#include "engine/SecureWipe.h"

namespace quenmire {

CommandResult DecryptFileWith(const std::string& Path, const std::string& Key,
                              const CommandHooks& Hooks, const FileSystemCalls& Calls,
                              std::size_t PieceLength) {
  LockedText KeyBytes(MaxKeyLength);
  if (auto Refusal = CheckCommandInput(CommandKind::Decrypt, Path, Key, Calls, *KeyBytes)) {
    return *Refusal;
  }
  // The name test comes after the input checks, so an empty path or key gets its own refusal
  // first.
  if (!IsEncryptedName(Path)) return NotEncryptedNameResult(Path);
  const std::string TargetPath = PlainName(Path);
  if (auto Refusal = CheckTargetFree(TargetPath, Path, Calls)) {
    // Only a TargetExists refusal runs SweepBeforeRefusal first; any other refusal returns at
    // once.
    if (Refusal->Status == CommandStatus::TargetExists) SweepBeforeRefusal(Path, Hooks, Calls);
    return *Refusal;
  }
  // What follows the key is the file; it may be empty, and is restored even then.
  return ReplaceFile({.Kind = CommandKind::Decrypt,
                      .Path = Path,
                      .TargetPath = TargetPath,
                      .KeyBytes = *KeyBytes,
                      .PieceLength = PieceLength},
                     Hooks, Calls);
}

CommandResult DecryptFile(const std::string& Path, const std::string& Key,
                          const CommandHooks& Hooks) {
  return DecryptFileWith(Path, Key, Hooks, SystemCalls());
}

}  // namespace quenmire
