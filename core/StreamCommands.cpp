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

#include "CommandChecks.h"
#include "ErrorText.h"
#include "FileCommands.h"
#include "FileCommandsWithCalls.h"
#include "FileSystemCalls.h"
#include "FormatFacts.h"
#include "KeyProbe.h"
#include "KeySkip.h"
#include "KeyText.h"
#include "PaddingHold.h"
#include "PiecePass.h"
#include "PlainLength.h"
#include "SecureWipe.h"
#include "StreamCommandsWithCalls.h"
#include "clsSerpent.h"

namespace quenmire {

namespace {

// Bytes read and ciphered at a time: the file commands' (a whole number of
// blocks).
constexpr std::size_t PieceLength = DefaultChunkSize;
static_assert(PieceLength % 16 == 0);

const std::string StandardInput = "standard input";
const std::string StandardOutput = "standard output";

// Reads until Count bytes or the end of the input. Returns 0 or the errno.
int ReadUpTo(int Fd, std::uint8_t* Bytes, std::size_t Count, std::size_t& Got,
             const FileSystemCalls& Calls) {
  Got = 0;
  while (Got < Count) {
    const ssize_t Done = Calls.Read(Fd, Bytes + Got, Count - Got);
    if (Done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (Done == 0) break;
    Got += static_cast<std::size_t>(Done);
  }
  return 0;
}

// Standard output is written through the same loop as the commands' files.
int WriteOut(int Fd, std::span<const std::uint8_t> Bytes, const FileSystemCalls& Calls) {
  return WriteAll(Fd, Bytes.data(), Bytes.size(), Calls);
}

CommandResult StreamFailed(const std::string& What, int Error) {
  CommandResult Result = FailedResult(What, Error, "-");
  // The stream commands change no file: say only what failed.
  Result.Message = What + ": " + ErrorText(Error) + ".";
  return Result;
}

CommandResult StreamRefused(std::string Message) {
  CommandResult Result;
  Result.Status = CommandStatus::Failed;
  Result.Message = std::move(Message);
  Result.Title = "Error";
  return Result;
}

CommandResult StreamDone(CommandKind Kind) {
  return DoneResult(Kind, "-");
}

CommandResult CatOpenedFile(int Fd, const std::string& Path, std::uint64_t Size,
                            const std::string& Key, int OutFd, unsigned Workers,
                            const FileSystemCalls& Calls) {
  clsSerpent Engine;
  Engine.SetWorkers(Workers);
  std::vector<std::uint8_t> Input(
      static_cast<std::size_t>(std::min<std::uint64_t>(PieceLength, Size)));
  std::vector<std::uint8_t> Output(Input.size() + 16);
  WipeOnExit<std::vector<std::uint8_t>> WipeInput(Input), WipeOutput(Output);

  PaddingHold Plain(RecordedPlainLength(Fd, Calls),
                    [OutFd, &Calls](std::span<const std::uint8_t> Bytes) {
                      return WriteOut(OutFd, Bytes, Calls);
                    });
  std::uint64_t Left = Size;
  KeySkip KeyStart(Key.size());
  bool First = true;
  while (First || Left > 0) {
    const std::size_t Count = static_cast<std::size_t>(std::min<std::uint64_t>(Input.size(), Left));
    if (const int Error = ReadExactly(Fd, Input.data(), Count, Calls); Error != 0) {
      if (Error < 0) return FileChangedResult(Path);
      return StreamFailed("Cannot read " + Quoted(Path), Error);
    }
    if (First) {
      if (!ProbeAccepts(Engine, std::span(Input).first(Count), Key)) return WrongKeyResult();
      Engine.BeginDecryptStream(Key, Size);
      First = false;
    }
    std::size_t Written = Engine.StreamPiece(std::span(Input).first(Count), Output);
    Left -= Count;
    if (const int Error = Plain.Add(KeyStart.After(std::span(Output).first(Written)));
        Error != 0) {
      return StreamFailed("Cannot write to " + StandardOutput, Error);
    }
  }
  return StreamDone(CommandKind::Decrypt);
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
  std::string KeyBytes;
  WipeOnExit<std::string> WipeKey(KeyBytes);
  if (auto Refusal = CheckCommandInput(CommandKind::Decrypt, Path, Key, Calls, KeyBytes)) {
    return *Refusal;
  }
  if (!IsEncryptedName(Path)) return NotEncryptedNameResult(Path);
  const int Fd =
      Calls.OpenAt(AT_FDCWD, Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0);
  if (Fd < 0) {
    const int Error = errno;
    return StreamFailed("Cannot read " + Quoted(Path), Error);
  }
  struct stat Status {};
  CommandResult Result;
  if (Calls.FStat(Fd, &Status) != 0) {
    const int Error = errno;
    Result = StreamFailed("Cannot read " + Quoted(Path), Error);
  } else if (!S_ISREG(Status.st_mode)) {
    Result = BadFileResult();
  } else {
    try {
      Result = CatOpenedFile(Fd, Path, static_cast<std::uint64_t>(Status.st_size), KeyBytes, OutFd,
                             Hooks.Workers, Calls);
    } catch (const std::bad_alloc&) {
      Result = OutOfMemoryResult(Path);
    } catch (const std::length_error&) {
      Result = OutOfMemoryResult(Path);
    }
  }
  Calls.Close(Fd);
  return Result;
}

CommandResult EncryptStreamWith(int InFd, int OutFd, const std::string& Key,
                                const CommandHooks& Hooks, const FileSystemCalls& Calls) {
  std::string KeyBytes;
  WipeOnExit<std::string> WipeKey(KeyBytes);
  if (auto Refusal = CheckKeyInput(CommandKind::Encrypt, Key, KeyBytes)) return *Refusal;
  try {
    clsSerpent Engine;
    Engine.SetWorkers(Hooks.Workers);
    std::vector<std::uint8_t> Input(PieceLength);
    std::vector<std::uint8_t> Output(PieceLength + 16);
    WipeOnExit<std::vector<std::uint8_t>> WipeInput(Input), WipeOutput(Output);
    // The text is the key followed by the data. Blocks are ciphered each on
    // their own, so every piece can be a stream of its own: each full piece
    // is whole blocks, and only the last one is padded.
    std::size_t Filled = KeyBytes.size();
    std::copy(KeyBytes.begin(), KeyBytes.end(), Input.begin());
    for (;;) {
      std::size_t Got = 0;
      if (const int Error =
              ReadUpTo(InFd, Input.data() + Filled, Input.size() - Filled, Got, Calls);
          Error != 0) {
        return StreamFailed("Cannot read " + StandardInput, Error);
      }
      Filled += Got;
      const bool Last = Filled < Input.size();
      if (Filled > 0) {
        Engine.BeginEncryptStream(KeyBytes, Filled);
        const std::size_t Written = Engine.StreamPiece(std::span(Input).first(Filled), Output);
        if (const int Error = WriteOut(OutFd, std::span(Output).first(Written), Calls);
            Error != 0) {
          return StreamFailed("Cannot write to " + StandardOutput, Error);
        }
      }
      if (Last) break;
      Filled = 0;
    }
  } catch (const std::bad_alloc&) {
    return OutOfMemoryResult(StandardInput);
  }
  return StreamDone(CommandKind::Encrypt);
}

CommandResult DecryptStreamWith(int InFd, int OutFd, const std::string& Key,
                                const CommandHooks& Hooks, const FileSystemCalls& Calls) {
  std::string KeyBytes;
  WipeOnExit<std::string> WipeKey(KeyBytes);
  if (auto Refusal = CheckKeyInput(CommandKind::Decrypt, Key, KeyBytes)) return *Refusal;
  try {
    clsSerpent Engine;
    Engine.SetWorkers(Hooks.Workers);
    std::vector<std::uint8_t> Input(PieceLength);
    std::vector<std::uint8_t> Output(PieceLength);
    WipeOnExit<std::vector<std::uint8_t>> WipeInput(Input), WipeOutput(Output);
    KeySkip KeyStart(KeyBytes.size());
    bool First = true;
    for (;;) {
      std::size_t Got = 0;
      if (const int Error = ReadUpTo(InFd, Input.data(), Input.size(), Got, Calls); Error != 0) {
        return StreamFailed("Cannot read " + StandardInput, Error);
      }
      if (First) {
        if (Got == 0) {
          return StreamRefused(
              "Standard input is empty: there is nothing to decrypt. "
              "Nothing was written.");
        }
        if (!ProbeAccepts(Engine, std::span(Input).first(Got), KeyBytes)) return WrongKeyResult();
        First = false;
      }
      if (Got % 16 != 0) {
        // An encrypted file is whole blocks: the input was cut short.
        return StreamRefused(
            "Standard input ended inside a 16-byte block: it is not a whole "
            "encrypted file. What came before that block was written.");
      }
      if (Got > 0) {
        Engine.BeginDecryptStream(KeyBytes, Got);
        const std::size_t Written = Engine.StreamPiece(std::span(Input).first(Got), Output);
        if (const int Error =
                WriteOut(OutFd, KeyStart.After(std::span(Output).first(Written)), Calls);
            Error != 0) {
          return StreamFailed("Cannot write to " + StandardOutput, Error);
        }
      }
      if (Got < Input.size()) break;
    }
  } catch (const std::bad_alloc&) {
    return OutOfMemoryResult(StandardInput);
  }
  return StreamDone(CommandKind::Decrypt);
}

}  // namespace quenmire
