#include "ReplaceFile.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CipherStream.h"
#include "FormatFacts.h"
#include "KeyProbe.h"
#include "NameOverOriginal.h"
#include "NewFile.h"
#include "OpenedFile.h"
#include "OriginalRemoval.h"
#include "PieceStream.h"
#include "PlainLength.h"
#include "RekeyPass.h"
#include "RemovableCheck.h"
#include "SecureWipe.h"
#include "StaleOriginals.h"
#include "StaleTemporaries.h"
#include "clsSerpent.h"

namespace quenmire {

namespace {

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

// The length of the result for a file of Size bytes.
std::uint64_t ResultLength(CommandKind Kind, std::uint64_t KeyLength, std::uint64_t Size) {
  if (Kind == CommandKind::Encrypt) return CipherStream::EncryptedLength(KeyLength + Size);
  return Size - std::min(KeyLength, Size);
}

// Refuses when the folder's file system lacks room for Needed bytes. The
// original keeps its room meanwhile: both exist until the end.
std::optional<CommandResult> CheckRoom(int FolderFd, std::uint64_t Needed, const std::string& Path,
                                       const FileSystemCalls& Calls) {
  struct statvfs Room {};
  if (Calls.FStatVfs(FolderFd, &Room) != 0) {
    const int Error = errno;
    return FailedResult("Cannot find out how much room the disk has", Error, Path);
  }
  // A file system that gives no sizes (f_blocks 0) cannot be checked.
  if (Room.f_blocks == 0) return std::nullopt;
  const std::uint64_t Unit = Room.f_frsize != 0 ? Room.f_frsize : Room.f_bsize;
  if (Unit == 0) return std::nullopt;
  // Root may use the blocks the file system keeps back for it.
  const std::uint64_t FreeUnits = geteuid() == 0 ? Room.f_bfree : Room.f_bavail;
  const std::uint64_t Free = FreeUnits > std::numeric_limits<std::uint64_t>::max() / Unit
                                 ? std::numeric_limits<std::uint64_t>::max()
                                 : FreeUnits * Unit;
  const std::uint64_t NeededOnDisk = Needed / Unit * Unit + (Needed % Unit != 0 ? Unit : 0);
  if (NeededOnDisk <= Free) return std::nullopt;
  return NoRoomResult(Path, NeededOnDisk, Free);
}

// Removes the unfinished new file after a failure. When its temporary name
// cannot be removed, the failure's message names it so the user can.
CommandResult Abandon(CommandResult Failure, NewFile& Result, const std::string& Folder) {
  const std::string Temporary = Result.TemporaryName();
  if (const int Error = Result.Discard(); Error != 0) {
    Failure.Message += " The unfinished file " + Quoted(Folder + "/" + Temporary) +
                       " could not be removed: " + std::strerror(Error) + ".";
  }
  return Failure;
}

// A command that is done, but whose last change could not be written to
// disk: Warning tells the user what a system crash may undo.
CommandResult DoneButNotOnDisk(CommandResult Done, std::string Warning) {
  Done.Message = std::move(Warning);
  Done.Title = "File error";
  return Done;
}

// Each look reads the whole folder: the caller may keep to one per folder.
// A folder whose status cannot be read is looked in.
bool ShouldLookForLeftovers(int FolderFd, const CommandHooks& Hooks,
                            const FileSystemCalls& Calls) {
  if (!Hooks.LookForLeftovers) return true;
  struct stat Status {};
  if (Calls.FStat(FolderFd, &Status) != 0) return true;
  return Hooks.LookForLeftovers(Status);
}

}  // namespace

CommandResult ReplaceFile(const ReplaceRequest& Request, const CommandHooks& Hooks,
                          const FileSystemCalls& Calls) {
  const std::string& Path = Request.Path;
  const bool Rekeying = Request.Kind == CommandKind::Rekey;
  const bool Decrypting = Request.Kind == CommandKind::Decrypt || Rekeying;
  std::string Key(Request.KeyBytes);  // the engine takes a std::string
  WipeOnExit<std::string> WipeKey(Key);
  std::string NewKey(Request.NewKeyBytes);
  WipeOnExit<std::string> WipeNewKey(NewKey);

  OpenedFile File(Calls);
  OpenedFile::Step FailedStep{};
  if (const int Error = File.Open(Path, FailedStep); Error != 0) {
    if (FailedStep == OpenedFile::Step::OpenFolder) {
      return FailedResult("Cannot open the folder " + Quoted(File.Parts().Folder), Error, Path);
    }
    return FailedResult("Cannot read " + Quoted(Path), Error, Path);
  }
  const std::string& Folder = File.Parts().Folder;
  if (ShouldLookForLeftovers(File.FolderFd(), Hooks, Calls)) {
    RemoveStaleTemporaries(
        File.FolderFd(), Calls,
        [&](const std::string& Name) {
          if (Hooks.RemovedTemporary) Hooks.RemovedTemporary(JoinedPath(Path, Folder, Name));
        },
        [&](const std::string& Name) {
          if (Hooks.KeptTemporary) Hooks.KeptTemporary(JoinedPath(Path, Folder, Name));
        });
    PutBackStaleOriginals(
        File.FolderFd(), Calls,
        [&](const std::string& Name) {
          if (Hooks.PutBackOriginal) Hooks.PutBackOriginal(JoinedPath(Path, Folder, Name));
        },
        [&](const std::string& Aside) {
          if (Hooks.RemovedTemporary) Hooks.RemovedTemporary(JoinedPath(Path, Folder, Aside));
        });
  }
  const PathParts Target = SplitPath(Request.TargetPath);
  if (Target.Folder != Folder) {
    return FailedResult("Cannot move the result to another folder", EXDEV, Path);
  }
  const auto Size = static_cast<std::uint64_t>(File.Identity().st_size);
  std::uint64_t Expected = ResultLength(Request.Kind, Key.size(), Size);
  // A rekey's result is at most the contents after the old key, under the new key.
  const std::uint64_t Room =
      Rekeying ? CipherStream::EncryptedLength(NewKey.size() + Size - std::min<std::uint64_t>(
                                                                           Key.size(), Size))
               : Expected;
  if (const auto Reason = UnremovableOriginal(File, Calls)) {
    return UnremovableResult(Path, Folder, *Reason);
  }
  if (auto Refusal = CheckRoom(File.FolderFd(), Room, Path, Calls)) return *Refusal;

  if (Hooks.AboutToRead) Hooks.AboutToRead();
  try {
    clsSerpent Engine(Hooks.Display);
    Engine.SetWorkers(Hooks.Workers);

    std::vector<std::uint8_t> Prefix;
    WipeOnExit<std::vector<std::uint8_t>> WipePrefix(Prefix);
    if (!Decrypting) {
      Prefix.assign(Key.begin(), Key.end());
    } else {
      Prefix.resize(static_cast<std::size_t>(std::min<std::uint64_t>(ProbeLength, Size)));
      if (const int Error = ReadExactly(File.FileFd(), Prefix.data(), Prefix.size(), Calls);
          Error != 0) {
        if (Error < 0) return FileChangedResult(Path);
        return FailedResult("Cannot read " + Quoted(Path), Error, Path);
      }
      if (!ProbeAccepts(Engine, Prefix, Key)) return WrongKeyResult();
    }

    NewFile Result(File.FolderFd(), Calls, File.Parts().Name);
    if (const int Error = Result.Create(); Error != 0) {
      return FailedResult("Cannot create a new file in the folder " + Quoted(Folder), Error, Path);
    }

    std::uint64_t Written = 0;
    int Error = 0;
    DecryptedTail Tail;
    StreamEnd End{};
    if (Rekeying) {
      // The new key's stream reports nothing: the progress is the old one's.
      clsSerpent NewEngine;
      NewEngine.SetWorkers(Hooks.Workers);
      FullDecryptionScope Scope(Hooks.SetFullDecryption);
      const RekeyOutcome Outcome =
          RekeyPieces(Engine, Key, NewEngine, NewKey, Prefix, Size,
                      RecordedPlainLength(File.FileFd(), Calls), File.FileFd(), Result.Fd(),
                      Request.ChunkSize, Calls);
      End = Outcome.Result;
      Error = Outcome.Error;
      Written = Outcome.Written;
      Expected = CipherStream::EncryptedLength(NewKey.size() + Outcome.Kept);
      if (End == StreamEnd::Done && Written == Expected) {
        RecordPlainLength(Result.Fd(), Outcome.Kept, Calls);
      }
    } else {
      std::optional<FullDecryptionScope> Scope;
      if (Decrypting) Scope.emplace(Hooks.SetFullDecryption);
      CipherStream Cipher(Engine, Decrypting, Key, Decrypting ? Size : Key.size() + Size);
      const std::size_t Capacity = std::max<std::size_t>(16, Request.ChunkSize / 16 * 16);
      End = StreamPieces(Cipher, {Prefix, Size - (Decrypting ? Prefix.size() : 0)}, File.FileFd(),
                         Result.Fd(), Capacity, Decrypting ? Key.size() : 0, Calls, Written, Tail,
                         Error);
    }
    switch (End) {
      case StreamEnd::Done: break;
      case StreamEnd::ReadFailed:
        return Abandon(FailedResult("Cannot read " + Quoted(Path), Error, Path), Result, Folder);
      case StreamEnd::FileEnded: return Abandon(FileChangedResult(Path), Result, Folder);
      case StreamEnd::WriteFailed:
        return Abandon(FailedResult("Cannot write the new contents", Error, Path), Result, Folder);
    }
    if (Written != Expected) return Abandon(NoCipherResult(Path), Result, Folder);
    if (Rekeying) {
      // Recorded above, with the length carried over.
    } else if (!Decrypting) {
      RecordPlainLength(Result.Fd(), Size, Calls);
    } else if (const std::uint64_t Kept =
                   KeptLength(RecordedPlainLength(File.FileFd(), Calls), Tail);
               Kept < Written) {
      // Only the format's zero padding goes: the recorded length was checked
      // against what was decrypted.
      if (Calls.FTruncate(Result.Fd(), static_cast<off_t>(Kept)) != 0) {
        const int Failure = errno;
        return Abandon(FailedResult("Cannot write the new contents", Failure, Path), Result,
                       Folder);
      }
    }

    std::string Step;
    if (const int Failure = Result.Complete(File.Identity(), File.FileFd(), Step); Failure != 0) {
      return Abandon(FailedResult(Step, Failure, Path), Result, Folder);
    }
    // A file that changed meanwhile gives a stale result: it gets no name.
    if (!File.Unchanged()) return Abandon(FileChangedResult(Path), Result, Folder);
    if (Rekeying) {
      if (const int Failure = NameOverOriginal(Result, File, Calls, Step); Failure != 0) {
        return Abandon(Failure < 0 ? FileChangedResult(Path) : FailedResult(Step, Failure, Path),
                       Result, Folder);
      }
      if (Calls.FSync(File.FolderFd()) != 0) {
        const int Failure = errno;
        return DoneButNotOnDisk(DoneResult(Request.Kind, Path),
                                Quoted(Path) + " has its new key, but the change could not be "
                                "written to disk: " + std::strerror(Failure) + ". After a system "
                                "crash it may have its old key again.");
      }
      return DoneResult(Request.Kind, Path);
    }
    if (const int Failure = Result.Name(Target.Name, Request.TargetPath, Step); Failure != 0) {
      return Abandon(Failure == EEXIST ? TargetExistsResult(Request.TargetPath)
                                       : FailedResult(Step, Failure, Path),
                     Result, Folder);
    }
  } catch (const std::bad_alloc&) {
    return OutOfMemoryResult(Path);
  } catch (const std::length_error&) {
    return OutOfMemoryResult(Path);
  }

  // The result is named; make that durable before the original goes.
  const int FolderFd = File.FolderFd();
  if (Calls.FSync(FolderFd) != 0) {
    const int Error = errno;
    // Not known to be durable: take the result back, the original is still there.
    Calls.UnlinkAt(FolderFd, Target.Name.c_str());
    return FailedResult("Cannot write the folder " + Quoted(Folder) + " to disk", Error, Path);
  }
  // Never delete what was not read: the file goes only if it is exactly the
  // one that was read, else the result goes.
  const OriginalRemoval Removal = RemoveOriginal(File, Calls);
  if (Removal.Outcome != OriginalRemoval::End::Removed) {
    CommandResult Kept = OriginalNotRemovedResult(Path, Request.TargetPath, Removal.Error);
    if (Removal.Outcome == OriginalRemoval::End::Changed) {
      Calls.UnlinkAt(FolderFd, Target.Name.c_str());
      Calls.FSync(FolderFd);
      Kept = FileChangedResult(Path);
    }
    if (!Removal.KeptAs.empty()) {
      Kept.Message += " The file that stood under its name could not be put back and is now " +
                      Quoted(Folder + "/" + Removal.KeptAs) + ".";
    }
    return Kept;
  }
  if (Calls.FSync(FolderFd) != 0) {
    const int Error = errno;
    return DoneButNotOnDisk(DoneResult(Request.Kind, Request.TargetPath),
                            Quoted(Request.TargetPath) + " is complete, but the removal of " +
                                Quoted(Path) + " could not be written to disk: " +
                                std::strerror(Error) + ". After a system crash it may be back.");
  }
  return DoneResult(Request.Kind, Request.TargetPath);
}

}  // namespace quenmire
