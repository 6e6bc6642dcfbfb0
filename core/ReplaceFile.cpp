#include "core/ReplaceFile.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/RemovableCheck.h"
#include "core/format/FormatFacts.h"
#include "core/format/PlainLength.h"
#include "core/pieces/DescriptorIo.h"
#include "core/pieces/KeyProbe.h"
#include "core/pieces/PiecePass.h"
#include "core/pieces/PieceSource.h"
#include "core/pieces/PiecewiseCipher.h"
#include "core/pieces/RekeyPass.h"
#include "core/replace/NameOverOriginal.h"
#include "core/replace/NewFile.h"
#include "core/replace/OpenedFile.h"
#include "core/replace/OriginalRemoval.h"
#include "core/replace/StaleOriginals.h"
#include "core/replace/StaleTemporaries.h"
#include "engine/SecureWipe.h"
#include "engine/clsSerpent.h"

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

// Removes the temporaries of killed commands in the folder FolderFd (Folder,
// of the file Path) and puts back the originals they left aside, reporting
// each by its path. Each look reads the whole folder: the caller may keep to
// one per folder (a folder whose status cannot be read is looked in).
void SweepFolderOf(int FolderFd, const std::string& Path, const std::string& Folder,
                   const CommandHooks& Hooks, const FileSystemCalls& Calls) {
  if (Hooks.LookForLeftovers) {
    struct stat Status {};
    if (Calls.FStat(FolderFd, &Status) == 0 && !Hooks.LookForLeftovers(Status)) return;
  }
  const auto Report = [&](const std::function<void(const std::string&)>& Hook) {
    return [&Path, &Folder, &Hook](const std::string& Name) {
      if (Hook) Hook(JoinedPath(Path, Folder, Name));
    };
  };
  RemoveStaleTemporaries(FolderFd, Calls, Report(Hooks.RemovedTemporary),
                         Report(Hooks.KeptTemporary));
  PutBackStaleOriginals(FolderFd, Calls, Report(Hooks.PutBackOriginal),
                        Report(Hooks.RemovedTemporary));
}

// A step either lets the command go on (nothing) or ends it with a result.
using StepEnd = std::optional<CommandResult>;

// One run of the protocol in ReplaceFile.h, a member function per step.
class Replacement {
 public:
  Replacement(const ReplaceRequest& Request, const CommandHooks& Hooks,
              const FileSystemCalls& Calls)
      : Request_(Request),
        Hooks_(Hooks),
        Calls_(Calls),
        Path_(Request.Path),
        Rekeying_(Request.Kind == CommandKind::Rekey),
        Decrypting_(Request.Kind == CommandKind::Decrypt || Rekeying_),
        Key_(Request.KeyBytes),
        NewKey_(Request.NewKeyBytes),
        File_(Calls) {}

  CommandResult Run();

 private:
  StepEnd OpenOriginal();
  void SweepFolder();
  StepEnd CheckRoom();
  StepEnd TestKey();
  StepEnd CreateResult();
  StepEnd WriteResult();
  StepEnd SettleLength();
  StepEnd CompleteAndCheck();
  CommandResult PutOverOriginal();
  StepEnd PutBesideOriginal();
  CommandResult RemoveOriginalDurably();

  // Removes the unfinished result after Failure. When its temporary name
  // cannot be removed, the failure's message names it so the user can.
  CommandResult Abandon(CommandResult Failure);
  const std::string& Folder() const { return File_.Parts().Folder; }

  const ReplaceRequest& Request_;
  const CommandHooks& Hooks_;
  const FileSystemCalls& Calls_;
  const std::string& Path_;
  const bool Rekeying_;
  const bool Decrypting_;  // Decrypt, and the first half of a rekey
  std::string Key_;        // the engine takes a std::string
  WipeOnExit<std::string> WipeKey_{Key_};
  std::string NewKey_;
  WipeOnExit<std::string> WipeNewKey_{NewKey_};

  OpenedFile File_;
  PathParts Target_;
  std::uint64_t Size_ = 0;      // of the original, as opened
  std::uint64_t Expected_ = 0;  // the length the result must have
  std::optional<clsSerpent> Engine_;
  // The bytes the cipher takes before the rest of the file: the key when
  // encrypting (the format puts it first); when decrypting, the first bytes
  // of the file, read once to test the key and not read again.
  std::vector<std::uint8_t> Prefix_;
  WipeOnExit<std::vector<std::uint8_t>> WipePrefix_{Prefix_};
  std::optional<NewFile> Result_;
  std::uint64_t Written_ = 0;
  DecryptedTail Tail_;             // Decrypt: what was decrypted, for the padding
  std::uint64_t CarriedOver_ = 0;  // rekey: the plain bytes carried over
};

CommandResult Replacement::Run() {
  if (auto End = OpenOriginal()) return *End;
  if (auto End = CheckRoom()) return *End;
  if (Hooks_.AboutToRead) Hooks_.AboutToRead();
  try {
    if (auto End = TestKey()) return *End;
    if (auto End = CreateResult()) return *End;
    if (auto End = WriteResult()) return Abandon(*End);
    if (auto End = SettleLength()) return Abandon(*End);
    if (auto End = CompleteAndCheck()) return Abandon(*End);
    if (Rekeying_) return PutOverOriginal();
    if (auto End = PutBesideOriginal()) return Abandon(*End);
  } catch (const std::bad_alloc&) {
    return OutOfMemoryResult(Path_);
  } catch (const std::length_error&) {
    return OutOfMemoryResult(Path_);
  }
  return RemoveOriginalDurably();
}

// Opens the folder and the file in it (held by descriptor from here on),
// sweeps the folder of what killed commands left, and refuses a result in
// another folder or an original that could not be removed at the end.
StepEnd Replacement::OpenOriginal() {
  OpenedFile::Step FailedStep{};
  if (const int Error = File_.Open(Path_, FailedStep); Error != 0) {
    if (FailedStep == OpenedFile::Step::OpenFolder) {
      return FailedResult(OpenFolderFailedText(Folder()), Error, Path_);
    }
    return FailedResult(ReadFailedText(Path_), Error, Path_);
  }
  SweepFolder();
  Target_ = SplitPath(Request_.TargetPath);
  if (Target_.Folder != Folder()) {
    return FailedResult(OtherFolderText(), EXDEV, Path_);
  }
  if (const auto Reason = UnremovableOriginal(File_, Calls_)) {
    return UnremovableResult(Path_, Folder(), *Reason);
  }
  return std::nullopt;
}

// What killed commands left in the folder (SweepFolderOf).
void Replacement::SweepFolder() {
  SweepFolderOf(File_.FolderFd(), Path_, Folder(), Hooks_, Calls_);
}

// Refuses when the folder's file system lacks room for the result. The
// original keeps its room meanwhile: both exist until the end.
StepEnd Replacement::CheckRoom() {
  Size_ = static_cast<std::uint64_t>(File_.Identity().st_size);
  const std::uint64_t AfterKey = Size_ - std::min<std::uint64_t>(Key_.size(), Size_);
  Expected_ =
      Request_.Kind == CommandKind::Encrypt ? EncryptedFileLength(Key_.size(), Size_) : AfterKey;
  // A rekey's result is at most the contents after the old key, under the
  // new key.
  const std::uint64_t Needed =
      Rekeying_ ? EncryptedFileLength(NewKey_.size(), AfterKey) : Expected_;

  struct statvfs Room {};
  if (Calls_.FStatVfs(File_.FolderFd(), &Room) != 0) {
    const int Error = errno;
    return FailedResult(RoomUnknownText(), Error, Path_);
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
  return NoRoomResult(Path_, NeededOnDisk, Free);
}

// Makes the engine and the cipher's prefix; when decrypting, reads the first
// bytes of the file and refuses a key that does not decrypt them.
StepEnd Replacement::TestKey() {
  Engine_.emplace(Hooks_.Display);
  Engine_->SetWorkers(Hooks_.Workers);
  if (!Decrypting_) {
    Prefix_.assign(Key_.begin(), Key_.end());
    return std::nullopt;
  }
  Prefix_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(ProbeLength, Size_)));
  if (const int Error =
          ReadExactly(File_.FileFd(), Prefix_.data(), Prefix_.size(), File_.Reading());
      Error != 0) {
    if (Error < 0) return FileChangedResult(Path_);
    return FailedResult(ReadFailedText(Path_), Error, Path_);
  }
  if (!ProbeAccepts(*Engine_, Prefix_, Key_)) return WrongKeyResult();
  return std::nullopt;
}

StepEnd Replacement::CreateResult() {
  Result_.emplace(File_.FolderFd(), Calls_, File_.Parts().Name);
  if (const int Error = Result_->Create(); Error != 0) {
    return FailedResult(CreateFailedText(Folder()), Error, Path_);
  }
  return std::nullopt;
}

// The cipher's pass over the rest of the file into the result.
StepEnd Replacement::WriteResult() {
  PassEnd End{};
  int Error = 0;
  if (Rekeying_) {
    // The new key's engine reports nothing: the progress is the old one's.
    clsSerpent NewEngine;
    NewEngine.SetWorkers(Hooks_.Workers);
    FullDecryptionScope Scope(Hooks_.SetFullDecryption);
    const RekeyOutcome Outcome =
        RekeyPieces(*Engine_, Key_, NewEngine, NewKey_, Prefix_, Size_,
                    RecordedPlainLength(File_.FileFd(), Calls_), File_.FileFd(), Result_->Fd(),
                    Request_.PieceLength, File_.Reading());
    End = Outcome.End;
    Error = Outcome.Error;
    Written_ = Outcome.Written;
    CarriedOver_ = Outcome.Carried;
    // Known only now: the padding dropped depends on what was decrypted.
    Expected_ = EncryptedFileLength(NewKey_.size(), CarriedOver_);
  } else {
    std::optional<FullDecryptionScope> Scope;
    if (Decrypting_) Scope.emplace(Hooks_.SetFullDecryption);
    // Encrypting, the text is the key followed by the file; decrypting, the file.
    const std::uint64_t TextLength = Decrypting_ ? Size_ : Key_.size() + Size_;
    PiecewiseCipher Cipher(*Engine_, Decrypting_, Key_, TextLength);
    PieceSource Input(Prefix_, File_.FileFd(), TextLength, File_.Reading());
    const PassOutcome Pass = CipherPieces(
        Cipher, Input,
        [this](std::span<const std::uint8_t> Bytes) {
          if (const int Failure = WriteAll(Result_->Fd(), Bytes, Calls_); Failure != 0) {
            return Failure;
          }
          Tail_.Add(Bytes);
          return 0;
        },
        {.PieceLength = Request_.PieceLength, .Skip = Decrypting_ ? Key_.size() : 0});
    End = Pass.End;
    Error = Pass.Error;
    Written_ = Pass.Written;
  }
  switch (End) {
    case PassEnd::Done:
    case PassEnd::FirstRefused:             // no check of the first piece here
    case PassEnd::EndedInsideBlock: break;  // whole blocks are not asked for
    case PassEnd::ReadFailed: return FailedResult(ReadFailedText(Path_), Error, Path_);
    case PassEnd::FileEnded: return FileChangedResult(Path_);
    case PassEnd::WriteFailed: return FailedResult(WriteFailedText(), Error, Path_);
  }
  if (Written_ != Expected_) return NoCipherResult(Path_);
  return std::nullopt;
}

// An encrypted result records the plain length; a decrypted one loses the
// format's zero padding.
StepEnd Replacement::SettleLength() {
  if (Rekeying_) {
    RecordPlainLength(Result_->Fd(), CarriedOver_, Calls_);
  } else if (!Decrypting_) {
    RecordPlainLength(Result_->Fd(), Size_, Calls_);
  } else if (const std::uint64_t Kept =
                 KeptLength(RecordedPlainLength(File_.FileFd(), Calls_), Tail_);
             Kept < Written_) {
    // Only the format's zero padding goes: the recorded length was checked
    // against what was decrypted.
    if (Calls_.FTruncate(Result_->Fd(), static_cast<off_t>(Kept)) != 0) {
      const int Error = errno;
      return FailedResult(WriteFailedText(), Error, Path_);
    }
  }
  return std::nullopt;
}

// Gives the result the original's owner, access and times and writes it to
// disk; a file that changed meanwhile gives a stale result, which gets no
// name.
StepEnd Replacement::CompleteAndCheck() {
  if (const StepFailure Failure = Result_->Complete(File_.Identity(), File_.FileFd());
      Failure.Failed()) {
    return StepFailedResult(Failure, Path_);
  }
  if (!File_.Unchanged()) return FileChangedResult(Path_);
  return std::nullopt;
}

// Rekey: the result takes the original's name in one rename.
CommandResult Replacement::PutOverOriginal() {
  if (const StepFailure Failure = NameOverOriginal(*Result_, File_, Calls_); Failure.Failed()) {
    return Abandon(StepFailedResult(Failure, Path_));
  }
  if (Calls_.FSync(File_.FolderFd()) != 0) {
    const int Error = errno;
    return KeyChangeNotOnDiskResult(Request_.Kind, Path_, Error);
  }
  return DoneResult(Request_.Kind, Path_);
}

// Encrypt and Decrypt: the result gets its own name beside the original,
// never over another file.
StepEnd Replacement::PutBesideOriginal() {
  if (const StepFailure Failure = Result_->Name(Target_.Name, Request_.TargetPath);
      Failure.Failed()) {
    if (Failure.Step == ReplaceStep::NameNewFile && Failure.Error == EEXIST) {
      return TargetExistsResult(Request_.TargetPath);
    }
    return StepFailedResult(Failure, Path_);
  }
  return std::nullopt;
}

// The result is named; that is made durable before the original goes, and
// the original goes only if it is exactly the file that was read (else the
// result goes).
CommandResult Replacement::RemoveOriginalDurably() {
  const int FolderFd = File_.FolderFd();
  if (Calls_.FSync(FolderFd) != 0) {
    const int Error = errno;
    // Not known to be durable: take the result back, the original is still there.
    Calls_.UnlinkAt(FolderFd, Target_.Name.c_str());
    return StepFailedResult({ReplaceStep::WriteFolder, Error, Folder()}, Path_);
  }
  const OriginalRemoval Removal =
      RemoveOriginal(File_, Calls_, [this] { return Result_->NamingRenumbered(); });
  if (Removal.Outcome != OriginalRemoval::End::Removed) {
    CommandResult Both = OriginalNotRemovedResult(Path_, Request_.TargetPath, Removal.Error);
    if (Removal.Outcome == OriginalRemoval::End::Changed) {
      Calls_.UnlinkAt(FolderFd, Target_.Name.c_str());
      Calls_.FSync(FolderFd);
      Both = FileChangedResult(Path_);
    }
    if (!Removal.StrandedAs.empty()) {
      Both.Message += StrandedOriginalText(Folder() + "/" + Removal.StrandedAs);
    }
    return Both;
  }
  if (Calls_.FSync(FolderFd) != 0) {
    const int Error = errno;
    return RemovalNotOnDiskResult(Request_.Kind, Path_, Request_.TargetPath, Error);
  }
  return DoneResult(Request_.Kind, Request_.TargetPath);
}

CommandResult Replacement::Abandon(CommandResult Failure) {
  const std::string Temporary = Result_->TemporaryName();
  if (const int Error = Result_->Discard(); Error != 0) {
    Failure.Message += UnfinishedLeftText(Folder() + "/" + Temporary, Error);
  }
  return Failure;
}

}  // namespace

CommandResult ReplaceFile(const ReplaceRequest& Request, const CommandHooks& Hooks,
                          const FileSystemCalls& Calls) {
  return Replacement(Request, Hooks, Calls).Run();
}

void SweepBeforeRefusal(const std::string& Path, const CommandHooks& Hooks,
                        const FileSystemCalls& Calls) {
  const PathParts Parts = SplitPath(Path);
  const int FolderFd =
      Calls.OpenAt(AT_FDCWD, Parts.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (FolderFd < 0) return;
  try {
    SweepFolderOf(FolderFd, Path, Parts.Folder, Hooks, Calls);
  } catch (const std::bad_alloc&) {
    // What is left stays for the next command.
  }
  Calls.Close(FolderFd);
}

}  // namespace quenmire
