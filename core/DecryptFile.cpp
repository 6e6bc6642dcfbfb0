#include <functional>
#include <new>
#include <stdexcept>

#include "CommandChecks.h"
#include "FileCommandsWithCalls.h"
#include "FormatFacts.h"
#include "ReadWholeFile.h"
#include "ReplaceFile.h"
#include "TextFunctions.h"
#include "clsSerpent.h"

namespace quenmire {

namespace {

// The probe decrypts this much of the file: the key lies in its first 32 bytes.
constexpr std::size_t ProbeLength = 40;

bool HasEncryptedName(const std::string& Path) {
  return Path.ends_with(EncryptedExtension);
}

// Tells the caller that the full decryption runs, for as long as it runs,
// also when it ends by an exception.
class FullDecryptionScope {
 public:
  explicit FullDecryptionScope(const std::function<void(bool)>& Switch) : Switch_(Switch) {
    if (Switch_) Switch_(true);
  }
  FullDecryptionScope(const FullDecryptionScope&) = delete;
  FullDecryptionScope& operator=(const FullDecryptionScope&) = delete;
  ~FullDecryptionScope() {
    if (Switch_) Switch_(false);
  }

 private:
  const std::function<void(bool)>& Switch_;
};

}  // namespace

CommandResult DecryptFileWith(const std::string& Path, const std::string& Key,
                              const CommandHooks& Hooks, const FileSystemCalls& Calls) {
  std::string KeyBytes;
  if (auto Refusal = CheckCommandInput(CommandKind::Decrypt, Path, Key, Calls, KeyBytes))
    return *Refusal;
  if (!HasEncryptedName(Path)) return NotEncryptedNameResult(Path);
  const std::string TargetPath = DelFromRight(std::string(EncryptedExtension), Path);
  if (auto Refusal = CheckTargetFree(TargetPath, Path, Calls)) return *Refusal;

  if (Hooks.AboutToRead) Hooks.AboutToRead();
  FileContents File;
  std::string Decrypted;
  try {
    if (const int Error = ReadWholeFile(Path, Calls, File); Error != 0) {
      return FailedResult("Cannot read " + Quoted(Path), Error, Path);
    }
    clsSerpent Engine(Hooks.Display);
    std::string Probe = File.Bytes.substr(0, ProbeLength);
    const std::string ProbeResult = Engine.DecryptString(Probe, KeyBytes, false);
    if (ProbeResult.size() < KeyBytes.size() ||
        ProbeResult.compare(0, KeyBytes.size(), KeyBytes) != 0) {
      return WrongKeyResult();
    }
    FullDecryptionScope Scope(Hooks.SetFullDecryption);
    Decrypted = Engine.DecryptString(File.Bytes, KeyBytes, false);
  } catch (const std::bad_alloc&) {
    return OutOfMemoryResult(Path);
  } catch (const std::length_error&) {
    return OutOfMemoryResult(Path);
  }
  if (Decrypted.size() != File.Bytes.size() || Decrypted.size() < KeyBytes.size()) {
    return NoCipherResult(Path);
  }

  // What follows the key is the file; it may be empty, and is restored even then.
  return ReplaceFile({.OriginalPath = Path,
                      .TargetPath = TargetPath,
                      .NewBytes = std::string_view(Decrypted).substr(KeyBytes.size()),
                      .Mode = File.Mode,
                      .ModifiedTime = File.ModifiedTime},
                     CommandKind::Decrypt, Calls);
}

CommandResult DecryptFile(const std::string& Path, const std::string& Key,
                          const CommandHooks& Hooks) {
  return DecryptFileWith(Path, Key, Hooks, SystemCalls());
}

}  // namespace quenmire
