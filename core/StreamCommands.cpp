// The commands that write their result to a descriptor instead of a file:
// the decryption of a file for reading (cat) and the two filters from one
// descriptor to another. They write nothing to disk themselves.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CommandChecks.h"
#include "core/FileCommands.h"
#include "core/FileCommandsWithCalls.h"
#include "core/FileSystemCalls.h"
#include "core/StreamCommandsWithCalls.h"
#include "core/format/FormatFacts.h"
#include "core/format/KeyText.h"
#include "core/format/PlainLength.h"
#include "core/pieces/DescriptorIo.h"
#include "core/pieces/KeyProbe.h"
#include "core/pieces/PaddingHold.h"
#include "core/pieces/PiecePass.h"
#include "core/pieces/PieceSource.h"
#include "core/pieces/PiecewiseCipher.h"
#include "engine/LockedMemory.h"
#include "engine/SecureWipe.h"
#include "engine/clsSerpent.h"

namespace quenmire {

namespace {

// Stream results carry "-" where a file command's result carries its path.
CommandResult StreamDone(CommandKind Kind) {
  return DoneResult(Kind, "-");
}

// The sink that writes to the output descriptor.
PieceSink WriteTo(int OutFd, const FileSystemCalls& Calls) {
  // Calls is captured by reference: the sink must not outlive the FileSystemCalls it was made
  // from.
  return [OutFd, &Calls](std::span<const std::uint8_t> Bytes) {
    return WriteAll(OutFd, Bytes, Calls);
  };
}

// Views the key text's bytes without copying them, so that EncryptStreamWith can feed the key to
// the cipher ahead of the input.
std::span<const std::uint8_t> AsBytes(const std::string& Text) {
  return {reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()};
}

// The codes of CheckFirst's refusals.
constexpr int WrongKey = 1;
// EmptyInput is returned only by the stream filter's check; DecryptStreamWith reads the code back
// from Pass.Error to tell an empty input from a wrong key.
constexpr int EmptyInput = 2;

// Decrypts the open regular file Fd, of Size bytes, to OutFd. The first decrypted bytes are tested
// against the key before the pass goes on, the key's own bytes (Skip) are dropped, and the rest
// goes to OutFd through a PaddingHold given the plain length recorded on the file, if any.
CommandResult CatOpenedFile(int Fd, const std::string& Path, std::uint64_t Size,
                            const std::string& Key, int OutFd, unsigned Workers,
                            const FileSystemCalls& Calls) {
  clsSerpent Engine;
  Engine.SetWorkers(Workers);
  PaddingHold Plain(RecordedPlainLength(Fd, Calls), WriteTo(OutFd, Calls));
  PiecewiseCipher Cipher(Engine, true, Key, Size);
  PieceSource Input({}, Fd, Size, Calls);
  const PassOutcome Pass = CipherPieces(
      Cipher, Input, [&Plain](auto Bytes) { return Plain.Add(Bytes); },
      {.Skip = Key.size(), .CheckFirst = [&Engine, &Key](std::span<const std::uint8_t> First) {
         return ProbeAccepts(Engine, First, Key) ? 0 : WrongKey;
       }});
  switch (Pass.End) {
    case PassEnd::Done: return StreamDone(CommandKind::Decrypt);
    // FileEnded is reported as the file having changed while it was read.
    case PassEnd::FileEnded: return FileChangedResult(Path);
    case PassEnd::ReadFailed: return StreamFailedResult(ReadFailedText(Path), Pass.Error);
    case PassEnd::WriteFailed:
      return StreamFailedResult(WriteStandardOutputFailedText(), Pass.Error);
    // A refused first piece and an input that stops inside a block both end as a wrong key.
    case PassEnd::FirstRefused:
    case PassEnd::EndedInsideBlock: break;
  }
  return WrongKeyResult();
}

}  // namespace

CommandResult CatFile(const std::string& Path, const std::string& Key, int OutFd,
                      const CommandHooks& Hooks) {
  return CatFileWith(Path, Key, OutFd, Hooks, SystemCalls());
}

CommandResult EncryptStream(int InFd, int OutFd, const std::string& Key,
                            const CommandHooks& Hooks) {
  return EncryptStreamWith(InFd, OutFd, Key, Hooks, SystemCalls());
}

CommandResult DecryptStream(int InFd, int OutFd, const std::string& Key,
                            const CommandHooks& Hooks) {
  return DecryptStreamWith(InFd, OutFd, Key, Hooks, SystemCalls());
}

CommandResult CatFileWith(const std::string& Path, const std::string& Key, int OutFd,
                          const CommandHooks& Hooks, const FileSystemCalls& Calls) {
  // The converted key bytes live in LockedText storage sized for the longest key;
  // CheckCommandInput fills KeyBytes and refuses a bad path or key before the file is opened.
  LockedText LockedKey(MaxKeyLength);
  std::string& KeyBytes = *LockedKey;
  if (auto Refusal = CheckCommandInput(CommandKind::Decrypt, Path, Key, Calls, KeyBytes)) {
    return *Refusal;
  }
  // Only names ending in .qnm are decrypted to the output.
  if (!IsEncryptedName(Path)) return NotEncryptedNameResult(Path);
  // O_NOFOLLOW: a symbolic link at Path fails to open instead of being followed.
  const int Fd =
      Calls.OpenAt(AT_FDCWD, Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0);
  if (Fd < 0) {
    const int Error = errno;
    return StreamFailedResult(ReadFailedText(Path), Error);
  }
  struct stat Status {};
  CommandResult Result;
  if (Calls.FStat(Fd, &Status) != 0) {
    const int Error = errno;
    Result = StreamFailedResult(ReadFailedText(Path), Error);
  } else if (!S_ISREG(Status.st_mode)) {
    Result = BadFileResult();
  } else {
    try {
      // Both an allocation failure and a length_error are reported as running out of memory.
      Result = CatOpenedFile(Fd, Path, static_cast<std::uint64_t>(Status.st_size), KeyBytes, OutFd,
                             Hooks.Workers, Calls);
    } catch (const std::bad_alloc&) {
      Result = OutOfMemoryResult(Path);
    } catch (const std::length_error&) {
      Result = OutOfMemoryResult(Path);
    }
  }
  // The descriptor is closed on every path past the open, whatever the result.
  Calls.Close(Fd);
  return Result;
}

CommandResult EncryptStreamWith(int InFd, int OutFd, const std::string& Key,
                                const CommandHooks& Hooks, const FileSystemCalls& Calls) {
  LockedText LockedKey(MaxKeyLength);
  std::string& KeyBytes = *LockedKey;
  // Only the key is checked: the input is a descriptor, with no path to vet.
  if (auto Refusal = CheckKeyInput(CommandKind::Encrypt, Key, KeyBytes)) return *Refusal;
  PassOutcome Pass;
  try {
    clsSerpent Engine;
    Engine.SetWorkers(Hooks.Workers);
    // The text is the key followed by the data, of a length not known in
    // advance: each piece is ciphered on its own, and only the last one is
    // padded.
    PiecewiseCipher Cipher(Engine, false, KeyBytes);
    // The key's bytes are fed ahead of InFd, so the output begins with the encrypted key text as
    // the format requires; nullopt because the input's length is not known.
    PieceSource Input(AsBytes(KeyBytes), InFd, std::nullopt, Calls);
    Pass = CipherPieces(Cipher, Input, WriteTo(OutFd, Calls), {});
  } catch (const std::bad_alloc&) {
    return OutOfMemoryResult(StandardInputLabel);
  }
  switch (Pass.End) {
    case PassEnd::ReadFailed: return StreamFailedResult(ReadStandardInputFailedText(), Pass.Error);
    case PassEnd::WriteFailed:
      return StreamFailedResult(WriteStandardOutputFailedText(), Pass.Error);
    // Only a read or write failure fails the command; every other end counts as done.
    case PassEnd::Done:
    case PassEnd::FileEnded:
    case PassEnd::FirstRefused:
    case PassEnd::EndedInsideBlock: break;
  }
  return StreamDone(CommandKind::Encrypt);
}

CommandResult DecryptStreamWith(int InFd, int OutFd, const std::string& Key,
                                const CommandHooks& Hooks, const FileSystemCalls& Calls) {
  LockedText LockedKey(MaxKeyLength);
  std::string& KeyBytes = *LockedKey;
  if (auto Refusal = CheckKeyInput(CommandKind::Decrypt, Key, KeyBytes)) return *Refusal;
  PassOutcome Pass;
  try {
    clsSerpent Engine;
    Engine.SetWorkers(Hooks.Workers);
    PiecewiseCipher Cipher(Engine, true, KeyBytes);
    PieceSource Input({}, InFd, std::nullopt, Calls);
    Pass = CipherPieces(Cipher, Input, WriteTo(OutFd, Calls),
                        {.Skip = KeyBytes.size(),
                         .CheckFirst =
                             [&Engine, &KeyBytes](std::span<const std::uint8_t> First) {
                               // An empty first piece means there was no input at all, which is
                               // reported apart from a wrong key.
                               if (First.empty()) return EmptyInput;
                               return ProbeAccepts(Engine, First, KeyBytes) ? 0 : WrongKey;
                             },
                         // An encrypted file is whole blocks: an input that is not was cut short.
                         .WholeBlocks = true});
  } catch (const std::bad_alloc&) {
    return OutOfMemoryResult(StandardInputLabel);
  }
  switch (Pass.End) {
    case PassEnd::Done:
    // No size was given for the input, so FileEnded is taken as a normal end.
    case PassEnd::FileEnded: break;
    case PassEnd::ReadFailed: return StreamFailedResult(ReadStandardInputFailedText(), Pass.Error);
    case PassEnd::WriteFailed:
      return StreamFailedResult(WriteStandardOutputFailedText(), Pass.Error);
    case PassEnd::FirstRefused:
      // Pass.Error carries the CheckFirst code, WrongKey or EmptyInput.
      if (Pass.Error == WrongKey) return WrongKeyResult();
      return EmptyStandardInputResult();
    // The input was not a whole number of 16-byte blocks, so it was cut short.
    case PassEnd::EndedInsideBlock: return StandardInputCutResult();
  }
  return StreamDone(CommandKind::Decrypt);
}

}  // namespace quenmire
