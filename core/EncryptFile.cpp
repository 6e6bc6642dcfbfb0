#include <new>
#include <stdexcept>

#include "CommandChecks.h"
#include "FileCommandsWithCalls.h"
#include "FormatFacts.h"
#include "ReadWholeFile.h"
#include "ReplaceFile.h"
#include "clsSerpent.h"

namespace quenmire {

namespace {

// The length of the encrypted form of Length plain bytes: whole blocks of 16.
std::size_t PaddedLength(std::size_t Length) {
  return (Length / 16 + (Length % 16 != 0)) * 16;
}

}  // namespace

CommandResult EncryptFileWith(const std::string& Path, const std::string& Key,
                              const CommandHooks& Hooks, const FileSystemCalls& Calls) {
  std::string KeyBytes;
  if (auto Refusal = CheckCommandInput(CommandKind::Encrypt, Path, Key, Calls, KeyBytes))
    return *Refusal;
  const std::string TargetPath = Path + std::string(EncryptedExtension);
  if (auto Refusal = CheckTargetFree(TargetPath, Path, Calls)) return *Refusal;

  if (Hooks.AboutToRead) Hooks.AboutToRead();
  FileContents File;
  std::string Encrypted;
  std::size_t PlainLength = 0;
  try {
    if (const int Error = ReadWholeFile(Path, Calls, File); Error != 0) {
      return FailedResult("Cannot read " + Quoted(Path), Error, Path);
    }
    // The key travels in front of the contents: decryption checks it there.
    std::string PlainText = KeyBytes;
    PlainText += File.Bytes;
    File.Bytes = std::string();
    PlainLength = PlainText.size();
    clsSerpent Engine(Hooks.Display);
    Encrypted = Engine.EncryptString(PlainText, KeyBytes, false);
  } catch (const std::bad_alloc&) {
    return OutOfMemoryResult(Path);
  } catch (const std::length_error&) {
    return OutOfMemoryResult(Path);
  }
  if (Encrypted.empty() || Encrypted.size() != PaddedLength(PlainLength)) {
    return NoCipherResult(Path);
  }

  return ReplaceFile({.OriginalPath = Path,
                      .TargetPath = TargetPath,
                      .NewBytes = Encrypted,
                      .Mode = File.Mode,
                      .ModifiedTime = File.ModifiedTime},
                     CommandKind::Encrypt, Calls);
}

CommandResult EncryptFile(const std::string& Path, const std::string& Key,
                          const CommandHooks& Hooks) {
  return EncryptFileWith(Path, Key, Hooks, SystemCalls());
}

}  // namespace quenmire
