// Every step of the replacement of a file made to fail through the system
// call seam: the file's bytes stay under a name, and the message says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "tests/core/InjectedCalls.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::Always;
using testing::FailFolderSync;
using testing::FailOnce;
using testing::FolderNames;
using testing::IsFolder;
using testing::IsUnnamedFileOpen;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WithoutUnnamedFiles;
using testing::WriteBytes;

// One key serves both the command and the reference encryption, so the bytes the command writes
// can be compared with NewBytes exactly.
const std::string ReplaceFileKey = "replace key";

// Where the injected failure leaves the files.
enum class Leaves { OriginalOnly, OriginalAndTemporary, Both };

// One row per injected failure: Inject rewrites a copy of the real calls before the command runs,
// and the other fields are what the test then checks in the result and in the folder.
struct FailurePoint {
  const char* Name;
  std::function<void(FileSystemCalls&)> Inject;
  CommandStatus Status;
  const char* MessagePart;  // besides the reason and the names
  // Zero means no errno text is looked for; the rows ending in TargetExists use it.
  int Error;                // errno injected; its text must be in the message
  Leaves Files;
};

// Compares only the first 10 characters, the length of ".quenmire-", so any temporary name matches
// whatever follows, while "plain.txt" and "plain.txt.qnm" never do.
bool IsTemporaryName(const char* Name) {
  return std::strncmp(Name, ".quenmire-", 10) == 0;
}

// A function-local static, built on the first call, so the reference handed to ValuesIn stays
// valid for the whole run.
const std::vector<FailurePoint>& FailurePoints() {
  static const std::vector<FailurePoint> Points = {
      {"OpenFolder",
       [](FileSystemCalls& C) {
         // Only the opening of the folder itself fails: the unnamed-file open, which may also
         // carry O_DIRECTORY, is let through so that it cannot take the single failure.
         C.OpenAt = FailOnce(
             C.OpenAt,
             [](int, const char*, int Flags, mode_t) {
               return (Flags & O_DIRECTORY) != 0 && !IsUnnamedFileOpen(Flags);
             },
             EACCES);
       },
       CommandStatus::Failed, "Cannot open the folder", EACCES, Leaves::OriginalOnly},
      {"FileStatus",
       [](FileSystemCalls& C) {
         // The opened file's status, asked through its descriptor.
         C.FStatAt = FailOnce(
             C.FStatAt,
             [](int, const char* Name, struct stat*, int Flags) {
               // An empty name with AT_EMPTY_PATH asks for the status of the descriptor itself;
               // status calls made by name pass through unchanged.
               return (Flags & AT_EMPTY_PATH) != 0 && *Name == '\0';
             },
             EIO);
       },
       CommandStatus::Failed, "Cannot read", EIO, Leaves::OriginalOnly},
      {"RoomOnDisk", [](FileSystemCalls& C) { C.FStatVfs = FailOnce(C.FStatVfs, Always, ENOSYS); },
       CommandStatus::Failed, "how much room", ENOSYS, Leaves::OriginalOnly},
      {"ReadMidway",
       [](FileSystemCalls& C) {
         // The counter sits behind a shared_ptr so every copy of the std::function counts the same
         // calls. With reads cut to 100 bytes, calls 1 and 2 return 100 bytes each, so the failing
         // third read comes after 200 of the 1000 bytes.
         auto Calls = std::make_shared<int>(0);
         C.Read = [Calls](int Fd, void* Buffer, size_t Count) -> ssize_t {
           if (++*Calls == 3) {
             errno = EIO;
             return -1;
           }
           // Calls the real read through SystemCalls(), not C.Read, which this lambda has
           // replaced.
           return SystemCalls().Read(Fd, Buffer, std::min<size_t>(Count, 100));
         };
       },
       CommandStatus::Failed, "Cannot read", EIO, Leaves::OriginalOnly},
      {"CreateUnnamed",
       [](FileSystemCalls& C) {
         C.OpenAt = FailOnce(
             C.OpenAt, [](int, const char*, int Flags, mode_t) { return IsUnnamedFileOpen(Flags); },
             EACCES);
       },
       CommandStatus::Failed, "Cannot create a new file in the folder", EACCES,
       Leaves::OriginalOnly},
      {"CreateTemporary",
       [](FileSystemCalls& C) {
         // With unnamed files off, the command takes the temporary-name path, so the O_CREAT open
         // that fails is the one making the named temporary file.
         WithoutUnnamedFiles(C);
         C.OpenAt = FailOnce(
             C.OpenAt, [](int, const char*, int Flags, mode_t) { return (Flags & O_CREAT) != 0; },
             EACCES);
       },
       CommandStatus::Failed, "Cannot create a new file in the folder", EACCES,
       Leaves::OriginalOnly},
      {"WriteNoSpace",
       [](FileSystemCalls& C) {
         // The first piece goes in, the next finds the disk full.
         auto Calls = std::make_shared<int>(0);
         // The first write puts in at most 100 bytes and the second gets ENOSPC, so the failure
         // comes after part of the new file already exists.
         C.Write = [Calls](int Fd, const void* Buffer, size_t Count) -> ssize_t {
           if (++*Calls == 2) {
             errno = ENOSPC;
             return -1;
           }
           return SystemCalls().Write(Fd, Buffer, std::min<size_t>(Count, 100));
         };
       },
       CommandStatus::Failed, "Cannot write the new contents", ENOSPC, Leaves::OriginalOnly},
      {"WriteNoSpaceWithTemporaryName",
       [](FileSystemCalls& C) {
         WithoutUnnamedFiles(C);
         // On the temporary-name path, every write is full size here and the very first one fails.
         C.Write = FailOnce(C.Write, Always, ENOSPC);
       },
       CommandStatus::Failed, "Cannot write the new contents", ENOSPC, Leaves::OriginalOnly},
      {"WriteWritesNothing",
       [](FileSystemCalls& C) { C.Write = [](int, const void*, size_t) -> ssize_t { return 0; }; },
       CommandStatus::Failed, "Cannot write the new contents", EIO, Leaves::OriginalOnly},
      {"Permissions", [](FileSystemCalls& C) { C.FChmod = FailOnce(C.FChmod, Always, EIO); },
       CommandStatus::Failed, "Cannot set the permissions", EIO, Leaves::OriginalOnly},
      {"ModificationTime",
       [](FileSystemCalls& C) { C.FUtimens = FailOnce(C.FUtimens, Always, EIO); },
       CommandStatus::Failed, "Cannot set the modification time", EIO, Leaves::OriginalOnly},
      {"FileSync",
       [](FileSystemCalls& C) {
         // Only the sync of the new file fails; syncs of folders pass, so the failure is the
         // file's and not the folder's.
         C.FSync = FailOnce(
             C.FSync, [](int Fd) { return !IsFolder(Fd); }, EIO);
       },
       CommandStatus::Failed, "to disk", EIO, Leaves::OriginalOnly},
      {"Close",
       [](FileSystemCalls& C) {
         // The flags are read before the real close, because after it the descriptor is no longer
         // valid. Only a write-only descriptor that is not a folder, the new file, reports EIO;
         // closing the original or the folder succeeds.
         C.Close = [](int Fd) {
           // The descriptor is gone all the same, as after a real failed close.
           const bool NewFile = !IsFolder(Fd) && (fcntl(Fd, F_GETFL) & O_ACCMODE) == O_WRONLY;
           SystemCalls().Close(Fd);
           if (!NewFile) return 0;
           errno = EIO;
           return -1;
         };
       },
       CommandStatus::Failed, "to disk", EIO, Leaves::OriginalOnly},
      {"LinkUnnamed", [](FileSystemCalls& C) { C.LinkAt = FailOnce(C.LinkAt, Always, EIO); },
       CommandStatus::Failed, "Cannot name the new file", EIO, Leaves::OriginalOnly},
      {"LinkUnnamedFindsTheNameTaken",
       [](FileSystemCalls& C) { C.LinkAt = FailOnce(C.LinkAt, Always, EEXIST); },
       CommandStatus::TargetExists, "already exists", 0, Leaves::OriginalOnly},
      {"Rename",
       [](FileSystemCalls& C) {
         // The named temporary cannot be renamed to the target, and EIO is taken as a plain
         // failure, not as a missing flag.
         WithoutUnnamedFiles(C);
         C.RenameNoReplace = FailOnce(C.RenameNoReplace, Always, EIO);
       },
       CommandStatus::Failed, "Cannot name the new file", EIO, Leaves::OriginalOnly},
      {"TargetAppearedMeanwhile",
       [](FileSystemCalls& C) {
         // EEXIST here means the target name was taken while the command ran; the message carries
         // no errno text, so the row's Error is 0.
         WithoutUnnamedFiles(C);
         C.RenameNoReplace = FailOnce(C.RenameNoReplace, Always, EEXIST);
       },
       CommandStatus::TargetExists, "already exists", 0, Leaves::OriginalOnly},
      {"NoRenameFlagThenLinkFails",
       [](FileSystemCalls& C) {
         // EINVAL from the rename without replacing sends the command to its link fallback, and
         // that link's EACCES is the reason that must reach the message.
         WithoutUnnamedFiles(C);
         C.RenameNoReplace = FailOnce(C.RenameNoReplace, Always, EINVAL);
         C.LinkAt = FailOnce(C.LinkAt, Always, EACCES);
       },
       CommandStatus::Failed, "Cannot name the new file", EACCES, Leaves::OriginalOnly},
      {"NoRenameFlagThenLinkAndReservationFail",
       [](FileSystemCalls& C) {
         // An EIO of the link that made nothing may be a mount without links
         // (rclone): the reservation is tried, and its own EIO stops the naming.
         WithoutUnnamedFiles(C);
         // Three failures in a row: no rename flag, a link that fails with EIO, then the
         // reservation through a plain rename, which fails with EIO as well.
         C.RenameNoReplace = FailOnce(C.RenameNoReplace, Always, EINVAL);
         C.LinkAt = FailOnce(C.LinkAt, Always, EIO);
         C.Rename = FailOnce(C.Rename, Always, EIO);
       },
       CommandStatus::Failed, "Cannot name the new file", EIO, Leaves::OriginalOnly},
      {"NoRenameFlagThenTemporaryRemovalFailsOnce",
       [](FileSystemCalls& C) {
         // The temporary name cannot be dropped after the link: the link is
         // taken back and the second removal of the temporary file works.
         WithoutUnnamedFiles(C);
         // ENOSYS leads to the link fallback just as EINVAL does.
         C.RenameNoReplace = FailOnce(C.RenameNoReplace, Always, ENOSYS);
         // Only the first removal of a temporary name fails; later ones reach the real call.
         C.UnlinkAt = FailOnce(
             C.UnlinkAt, [](int, const char* Name) { return IsTemporaryName(Name); }, EIO);
       },
       CommandStatus::Failed, "Cannot name the new file", EIO, Leaves::OriginalOnly},
      {"NoRenameFlagThenTemporaryStays",
       [](FileSystemCalls& C) {
         // No removal of the temporary file works: it stays, and the message
         // names it so that the user can remove it.
         WithoutUnnamedFiles(C);
         C.RenameNoReplace = FailOnce(C.RenameNoReplace, Always, ENOSYS);
         // Every removal of a temporary name fails; removals of any other name pass through to the
         // real call.
         C.UnlinkAt = [](int Dir, const char* Name) {
           if (IsTemporaryName(Name)) {
             errno = EIO;
             return -1;
           }
           return SystemCalls().UnlinkAt(Dir, Name);
         };
       },
       CommandStatus::Failed, "could not be removed", EIO, Leaves::OriginalAndTemporary},
      {"FolderSyncAfterNaming", [](FileSystemCalls& C) { C.FSync = FailFolderSync(1, EIO); },
       CommandStatus::Failed, "to disk", EIO, Leaves::OriginalOnly},
      {"RemoveOriginal",
       [](FileSystemCalls& C) {
         // The original's name cannot be moved aside for its removal.
         C.RenameNoReplace = FailOnce(
             C.RenameNoReplace,
             [](int, const char* From, const char*) { return std::strcmp(From, "plain.txt") == 0; },
             EACCES);
       },
       CommandStatus::OriginalNotRemoved, "could not be removed", EACCES, Leaves::Both},
  };
  return Points;
}

// gtest prints parameters with this, so a failing case shows its row name instead of the struct's
// raw bytes.
void PrintTo(const FailurePoint& Point, std::ostream* Out) {
  *Out << Point.Name;
}

class ReplaceFileFailure : public ::testing::TestWithParam<FailurePoint> {};

// Runs the encryption under each row's injected failure, then checks the status, the message, and
// which names hold which bytes.
TEST_P(ReplaceFileFailure, KeepsEveryByteUnderAName) {
  const FailurePoint& Point = GetParam();
  TempFolder Folder;
  const std::string Original = Folder / "plain.txt";
  const std::string Target = Folder / "plain.txt.qnm";
  const std::string OldBytes = testing::RandomBytes(1000, 1);
  // What a correct run leaves under Target, from the reference encryption of the same bytes and
  // key.
  const std::string NewBytes = testing::ReferenceEncryptedFile(ReplaceFileKey, OldBytes);
  WriteBytes(Original, OldBytes);

  FileSystemCalls Calls = SystemCalls();
  Point.Inject(Calls);
  // Pieces of 256 bytes: several reads and writes.
  const CommandResult Result = EncryptFileWith(Original, ReplaceFileKey, {}, Calls, 256);

  EXPECT_EQ(Result.Status, Point.Status);
  EXPECT_NE(Result.Message.find(Point.MessagePart), std::string::npos) << Result.Message;
  // TargetExists rows set Error to 0, so no errno text is required from them.
  if (Point.Error != 0) {
    EXPECT_NE(Result.Message.find(std::strerror(Point.Error)), std::string::npos) << Result.Message;
  }
  EXPECT_FALSE(Result.Title.empty());
  switch (Point.Files) {
    case Leaves::OriginalOnly:
      EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"plain.txt"});
      EXPECT_EQ(ReadBytes(Original), OldBytes);
      // The "left unchanged" sentence is required only of Failed results; the TargetExists rows
      // also leave only the original, but their message is not checked for it.
      if (Point.Status == CommandStatus::Failed) {
        EXPECT_NE(Result.Message.find(testing::InQuotes(Original) + " was left unchanged"),
                  std::string::npos)
            << Result.Message;
      }
      break;
    // The hidden name comes first because '.' sorts before 'p'.
    case Leaves::OriginalAndTemporary: {
      const std::vector<std::string> Names = FolderNames(Folder.Path());
      ASSERT_EQ(Names.size(), 2u);
      EXPECT_TRUE(Names[0].starts_with(".quenmire-")) << Names[0];
      EXPECT_EQ(Names[1], "plain.txt");
      EXPECT_EQ(ReadBytes(Original), OldBytes);
      EXPECT_NE(Result.Message.find(testing::InQuotes(Folder / Names[0])), std::string::npos)
          << Result.Message;
      break;
    }
    // The new file is named, but the original could not be moved aside to be removed, so both
    // stand and NewPath still reports the target.
    case Leaves::Both:
      EXPECT_EQ(FolderNames(Folder.Path()),
                (std::vector<std::string>{"plain.txt", "plain.txt.qnm"}));
      EXPECT_EQ(ReadBytes(Original), OldBytes);
      EXPECT_EQ(ReadBytes(Target), NewBytes);
      EXPECT_EQ(Result.NewPath, Target);
      break;
  }
}

// The name generator turns each row's Name into the test's own name.
INSTANTIATE_TEST_SUITE_P(Steps, ReplaceFileFailure, ::testing::ValuesIn(FailurePoints()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Holds what EncryptWith saw before its TempFolder went away.
struct Outcome {
  CommandResult Result;
  std::vector<std::string> Names;
  std::string TargetBytes;
  std::string ExpectedBytes;
};

// Uses a fresh folder each call and the default piece size. TargetBytes stays empty when no target
// was made, so comparing it with ExpectedBytes then fails.
Outcome EncryptWith(const FileSystemCalls& Calls) {
  TempFolder Folder;
  const std::string OldBytes = "old contents";
  WriteBytes(Folder / "plain.txt", OldBytes);
  Outcome Out;
  Out.Result = EncryptFileWith(Folder / "plain.txt", ReplaceFileKey, {}, Calls);
  Out.Names = FolderNames(Folder.Path());
  if (testing::Exists(Folder / "plain.txt.qnm"))
    Out.TargetBytes = ReadBytes(Folder / "plain.txt.qnm");
  Out.ExpectedBytes = testing::ReferenceEncryptedFile(ReplaceFileKey, OldBytes);
  return Out;
}

// One counter is shared by reads and writes: every third call of either returns EINTR. Writes are
// cut to 7 bytes and reads to 5, so the command must retry interrupted calls and loop on short
// counts to finish.
TEST(ReplaceFile, CompletesDespiteShortWritesAndInterruptions) {
  FileSystemCalls Calls = SystemCalls();
  auto Count = std::make_shared<int>(0);
  Calls.Write = [Count](int Fd, const void* Buffer, size_t Size) -> ssize_t {
    if (++*Count % 3 == 0) {
      errno = EINTR;
      return -1;
    }
    return SystemCalls().Write(Fd, Buffer, std::min<size_t>(Size, 7));
  };
  Calls.Read = [Count](int Fd, void* Buffer, size_t Size) -> ssize_t {
    if (++*Count % 3 == 0) {
      errno = EINTR;
      return -1;
    }
    return SystemCalls().Read(Fd, Buffer, std::min<size_t>(Size, 5));
  };
  const Outcome Out = EncryptWith(Calls);
  EXPECT_EQ(Out.Result.Status, CommandStatus::Encrypted);
  EXPECT_EQ(Out.Names, std::vector<std::string>{"plain.txt.qnm"});
  EXPECT_EQ(Out.TargetBytes, Out.ExpectedBytes);
}

// Every rename without replacing fails with EINVAL. The empty message shows that the fallback to a
// link is not reported as a problem.
TEST(ReplaceFile, FallsBackToALinkWhereTheFileSystemCannotRenameWithoutReplacing) {
  FileSystemCalls Calls = SystemCalls();
  WithoutUnnamedFiles(Calls);
  Calls.RenameNoReplace = [](int, const char*, const char*) {
    errno = EINVAL;
    return -1;
  };
  const Outcome Out = EncryptWith(Calls);
  EXPECT_EQ(Out.Result.Status, CommandStatus::Encrypted);
  EXPECT_TRUE(Out.Result.Message.empty());
  EXPECT_EQ(Out.Names, std::vector<std::string>{"plain.txt.qnm"});
  EXPECT_EQ(Out.TargetBytes, Out.ExpectedBytes);
}

// The link by empty path fails with ENOENT and the second link, following a symlink, goes through.
// Flags records exactly these two calls in this order.
TEST(ReplaceFile, LinksTheUnnamedFileThroughProcWithoutTheCapabilityForAnEmptyPath) {
  FileSystemCalls Calls = SystemCalls();
  auto Flags = std::make_shared<std::vector<int>>();
  Calls.LinkAt = [Flags](int FromDir, const char* From, int ToDir, const char* To, int Flag) {
    Flags->push_back(Flag);
    if ((Flag & AT_EMPTY_PATH) != 0) {
      errno = ENOENT;  // what an ordinary user gets
      return -1;
    }
    return SystemCalls().LinkAt(FromDir, From, ToDir, To, Flag);
  };
  const Outcome Out = EncryptWith(Calls);
  EXPECT_EQ(Out.Result.Status, CommandStatus::Encrypted);
  EXPECT_EQ(*Flags, (std::vector<int>{AT_EMPTY_PATH, AT_SYMLINK_FOLLOW}));
  EXPECT_EQ(Out.Names, std::vector<std::string>{"plain.txt.qnm"});
  EXPECT_EQ(Out.TargetBytes, Out.ExpectedBytes);
}

// The first folder sync, after naming, passes; the second, after the original's removal, fails.
TEST(ReplaceFile, ReportsAFolderSyncFailureAfterTheRemovalAsAWarning) {
  FileSystemCalls Calls = SystemCalls();
  Calls.FSync = FailFolderSync(2, EIO);
  const Outcome Out = EncryptWith(Calls);
  // The file is replaced; only the durability of the removal is in doubt.
  EXPECT_TRUE(Out.Result.Succeeded());
  EXPECT_NE(Out.Result.Message.find(std::strerror(EIO)), std::string::npos) << Out.Result.Message;
  EXPECT_EQ(Out.Names, std::vector<std::string>{"plain.txt.qnm"});
  EXPECT_EQ(Out.TargetBytes, Out.ExpectedBytes);
}

// The first O_CREAT open meets EEXIST, so the command must try another temporary name and still
// succeed.
TEST(ReplaceFile, RetriesATemporaryNameThatIsTaken) {
  FileSystemCalls Calls = SystemCalls();
  WithoutUnnamedFiles(Calls);
  Calls.OpenAt = FailOnce(
      Calls.OpenAt, [](int, const char*, int Flags, mode_t) { return (Flags & O_CREAT) != 0; },
      EEXIST);
  const Outcome Out = EncryptWith(Calls);
  EXPECT_EQ(Out.Result.Status, CommandStatus::Encrypted);
  EXPECT_EQ(Out.TargetBytes, Out.ExpectedBytes);
}

}  // namespace
}  // namespace quenmire
