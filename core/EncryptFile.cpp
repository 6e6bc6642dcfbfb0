/*
 * Encrypts a file into a new file under its encrypted name and hands the replacement to
 * ReplaceFile. EncryptFile runs EncryptFileWith with the real system calls, while tests pass their
 * own calls and piece length.
 */
#include "core/CommandChecks.h"
#include "core/FileCommandsWithCalls.h"
#include "core/ReplaceFile.h"
#include "core/format/FormatFacts.h"
#include "engine/LockedMemory.h"
#include "engine/SecureWipe.h"

namespace quenmire {

CommandResult EncryptFileWith(const std::string& Path, const std::string& Key,
                              const CommandHooks& Hooks, const FileSystemCalls& Calls,
                              std::size_t PieceLength) {
  LockedText KeyBytes(MaxKeyLength);
  if (auto Refusal = CheckCommandInput(CommandKind::Encrypt, Path, Key, Calls, *KeyBytes)) {
    return *Refusal;
  }
  // Unlike decryption, any name is accepted here, and the target name is derived from Path alone.
  const std::string TargetPath = EncryptedName(Path);
  if (auto Refusal = CheckTargetFree(TargetPath, Path, Calls)) {
    // Only a TargetExists refusal runs SweepBeforeRefusal first; any other refusal from
    // CheckTargetFree returns at once.
    if (Refusal->Status == CommandStatus::TargetExists) SweepBeforeRefusal(Path, Hooks, Calls);
    return *Refusal;
  }
  return ReplaceFile({.Kind = CommandKind::Encrypt,
                      .Path = Path,
                      .TargetPath = TargetPath,
                      .KeyBytes = *KeyBytes,
                      .PieceLength = PieceLength},
                     Hooks, Calls);
}

CommandResult EncryptFile(const std::string& Path, const std::string& Key,
                          const CommandHooks& Hooks) {
  return EncryptFileWith(Path, Key, Hooks, SystemCalls());
}

}  // namespace quenmire
