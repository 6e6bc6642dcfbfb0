// The hidden temporary file of a command is locked while it is written, and
// each command first removes from its file's folder the unlocked ones that
// cannot be the only whole copy of their file, and reports the others.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "core/replace/AsideName.h"
#include "core/replace/NewFile.h"
#include "core/replace/StaleTemporaries.h"
#include "core/replace/TemporaryName.h"
#include "tests/core/InjectedCalls.h"
#include "tests/support/HiddenNames.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::Exists;
using testing::FolderNames;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WithoutUnnamedFiles;
using testing::WriteBytes;

const std::string StaleTemporariesKey = "stale temporary key";
// Temporaries made for data.bin, which the folders of the tests hold.
const std::string Stale = testing::TemporaryNameOf("data.bin", "01234567");
const std::string OtherStale = testing::TemporaryNameOf("data.bin", "89abcdef");

// An open descriptor of Path that holds its flock, as a running command does.
class HeldLock {
 public:
  explicit HeldLock(const std::string& Path) : Fd_(open(Path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_GE(Fd_, 0);
    EXPECT_EQ(flock(Fd_, LOCK_EX | LOCK_NB), 0);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() { close(Fd_); }

 private:
  int Fd_;
};

int OpenFolder(const TempFolder& Folder) {
  return open(Folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

std::vector<std::string> Sweep(const TempFolder& Folder, const FileSystemCalls& Calls,
                               std::vector<std::string>* Kept = nullptr) {
  std::vector<std::string> Removed;
  const int FolderFd = OpenFolder(Folder);
  EXPECT_GE(FolderFd, 0);
  RemoveStaleTemporaries(
      FolderFd, Calls, [&Removed](const std::string& Name) { Removed.push_back(Name); },
      [Kept](const std::string& Name) {
        if (Kept != nullptr) Kept->push_back(Name);
      });
  close(FolderFd);
  return Removed;
}

TEST(StaleTemporaries, KnowsExactlyThePatternOfTheTemporaryNames) {
  struct Case {
    const char* Name;
    bool Temporary;
  };
  const Case Cases[] = {
      {".quenmire-0123456789abcdef.tmp", true},      {".quenmire-ffffffffffffffff.tmp", true},
      {".quenmire-0123456789ABCDEF.tmp", false},   // upper case
      {".quenmire-0123456789abcde.tmp", false},    // 15 digits
      {".quenmire-0123456789abcdef0.tmp", false},  // 17 digits
      {".quenmire-0123456789abcdeg.tmp", false},   // not a hex digit
      {"quenmire-0123456789abcdef.tmp", false},    // not hidden
      {".quenmire-0123456789abcdef.tmp.bak", false}, {".quenmire-0123456789abcdef.tm", false},
      {".Quenmire-0123456789abcdef.tmp", false},     {"", false},
  };
  // Older versions' names: none tells its file.
  for (const Case& C : Cases) {
    EXPECT_EQ(IsTemporaryName(C.Name), C.Temporary) << C.Name;
    EXPECT_EQ(IsOlderTemporaryName(C.Name), C.Temporary) << C.Name;
    EXPECT_FALSE(TemporaryFileDigits(C.Name).has_value()) << C.Name;
  }
  // Today's: the digits of the file's name, a dash, 8 random digits.
  struct NewCase {
    const char* Name;
    const char* FileDigits;  // none: not such a name
  };
  const NewCase NewCases[] = {
      {".quenmire-0123456789abcdef-89abcdef.tmp", "0123456789abcdef"},
      {".quenmire-ffffffffffffffff-00000000.tmp", "ffffffffffffffff"},
      {".quenmire-0123456789abcdef-89abcdeF.tmp", nullptr},   // upper case
      {".quenmire-0123456789abcdef-89abcde.tmp", nullptr},    // 7 random digits
      {".quenmire-0123456789abcdef-89abcdef0.tmp", nullptr},  // 9
      {".quenmire-0123456789abcde-089abcdef.tmp", nullptr},   // the dash one early
      {".quenmire-0123456789abcdef_89abcdef.tmp", nullptr},   // no dash
      {".quenmire-0123456789abcdef-89abcdef.old", nullptr},   // another ending
      {".quenmire-0123456789abcdeg-89abcdef.tmp", nullptr},
      {"quenmire-0123456789abcdef-89abcdef.tmp", nullptr},
  };
  for (const NewCase& C : NewCases) {
    const std::optional<std::string> Digits = TemporaryFileDigits(C.Name);
    EXPECT_EQ(Digits.has_value(), C.FileDigits != nullptr) << C.Name;
    if (Digits && C.FileDigits != nullptr) {
      EXPECT_EQ(*Digits, C.FileDigits) << C.Name;
    }
    EXPECT_EQ(IsTemporaryName(C.Name), C.FileDigits != nullptr) << C.Name;
    EXPECT_FALSE(IsOlderTemporaryName(C.Name)) << C.Name;
  }
}

// The names NewFile makes are the ones the sweep looks for, and the file is
// locked while the command has it.
TEST(StaleTemporaries, NewFileMakesSuchANameAndHoldsItsLock) {
  TempFolder Folder;
  FileSystemCalls Calls = SystemCalls();
  WithoutUnnamedFiles(Calls);
  const int FolderFd = OpenFolder(Folder);
  ASSERT_GE(FolderFd, 0);
  {
    NewFile Result(FolderFd, Calls, "data.bin");
    ASSERT_EQ(Result.Create(), 0);
    const std::string Name = Result.TemporaryName();
    EXPECT_TRUE(IsTemporaryName(Name)) << Name;
    // It names the file it is made from.
    EXPECT_EQ(TemporaryFileDigits(Name), testing::FileNameDigits("data.bin")) << Name;
    EXPECT_EQ(testing::FileNameDigits("data.bin"), "a190f73d237ca2ea");
    const int Other = open((Folder / Name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Other, 0);
    EXPECT_EQ(flock(Other, LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    close(Other);
    // A sweep now (another command in the folder) leaves it.
    EXPECT_TRUE(Sweep(Folder, SystemCalls()).empty());
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{Name});
  }
  close(FolderFd);
  EXPECT_TRUE(FolderNames(Folder.Path()).empty());
}

// Only regular files of the pattern whose lock is free go; links are not
// followed, and a FIFO does not hold the sweep up.
TEST(StaleTemporaries, RemovesOnlyUnlockedRegularFilesOfThePattern) {
  TempFolder Folder;
  TempFolder Elsewhere;
  WriteBytes(Folder / Stale, "left by a killed command");
  WriteBytes(Folder / OtherStale, "held by a running command");
  const HeldLock Running(Folder / OtherStale);
  WriteBytes(Folder / ".quenmire-0123456789ABCDEF.tmp", "not the pattern");
  WriteBytes(Folder / "data.bin", "the user's file");
  WriteBytes(Elsewhere / "target", "a file a link points to");
  ASSERT_EQ(
      symlink((Elsewhere / "target").c_str(), (Folder / ".quenmire-1111111111111111.tmp").c_str()),
      0);
  ASSERT_EQ(mkdir((Folder / ".quenmire-2222222222222222.tmp").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((Folder / ".quenmire-3333333333333333.tmp").c_str(), 0600), 0);

  EXPECT_EQ(Sweep(Folder, SystemCalls()), std::vector<std::string>{Stale});
  EXPECT_EQ(
      FolderNames(Folder.Path()),
      (std::vector<std::string>{".quenmire-0123456789ABCDEF.tmp", ".quenmire-1111111111111111.tmp",
                                ".quenmire-2222222222222222.tmp", ".quenmire-3333333333333333.tmp",
                                OtherStale, "data.bin"}));
  EXPECT_EQ(ReadBytes(Elsewhere / "target"), "a file a link points to");
  EXPECT_EQ(ReadBytes(Folder / OtherStale), "held by a running command");
}

// A file put under the name after the sweep opened the old one is not the
// file whose lock it took: it stays.
TEST(StaleTemporaries, LeavesAFileThatTookTheNameMeanwhile) {
  TempFolder Folder;
  WriteBytes(Folder / Stale, "stale");
  WriteBytes(Folder / "newer", "put under the name meanwhile");
  FileSystemCalls Calls = SystemCalls();
  const std::string From = Folder / "newer";
  const std::string To = Folder / Stale;
  Calls.Flock = [From, To](int Fd, int Operation) {
    EXPECT_EQ(std::rename(From.c_str(), To.c_str()), 0);
    return SystemCalls().Flock(Fd, Operation);
  };
  EXPECT_TRUE(Sweep(Folder, Calls).empty());
  EXPECT_EQ(ReadBytes(Folder / Stale), "put under the name meanwhile");
}

// A kill between the reservation of the result's name and the rename over it
// leaves the original, an empty file under the result's name and the whole
// result as a temporary. Where the file system shows no mode 0 (rclone shows
// every file as 0644), the empty file must not pass for the whole file once
// the original is gone: the temporary may then be the only whole copy.
TEST(StaleTemporaries, AnEmptyFileBesideATemporaryWithContentsIsNoWholeCopy) {
  struct Case {
    const char* What;
    mode_t EmptyMode;
    bool OriginalThere;
    const char* TemporaryBytes;
    bool Removed;
  };
  const Case Cases[] = {
      {"reservation shown as 0644, original gone", 0644, false, "the whole result", false},
      {"reservation of mode 0, original gone", 0, false, "the whole result", false},
      {"reservation shown as 0644, original there", 0644, true, "the whole result", true},
      {"an empty result of an empty temporary", 0644, false, "", true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TempFolder Folder;
    const std::string Temporary = testing::TemporaryNameOf("data.bin");
    WriteBytes(Folder / Temporary, C.TemporaryBytes);
    WriteBytes(Folder / "data.bin.qnm", "");
    ASSERT_EQ(chmod((Folder / "data.bin.qnm").c_str(), C.EmptyMode), 0);
    if (C.OriginalThere) WriteBytes(Folder / "data.bin", "the original");
    std::vector<std::string> Kept;
    const std::vector<std::string> Removed = Sweep(Folder, SystemCalls(), &Kept);
    EXPECT_EQ(Removed.size(), C.Removed ? 1U : 0U);
    EXPECT_EQ(Exists(Folder / Temporary), !C.Removed);
    if (!C.Removed) {
      EXPECT_EQ(ReadBytes(Folder / Temporary), C.TemporaryBytes);
      EXPECT_EQ(Kept, std::vector<std::string>{Temporary});
    }
  }
}

// A command removes what an earlier one left in its folder, says which, and
// does its own work as usual; the removal needs no lock support to be safe:
// where locks fail, nothing is removed.
TEST(StaleTemporaries, ACommandRemovesTheRemainsOfAKilledOneAndTellsTheCaller) {
  for (const bool Decrypting : {false, true}) {
    TempFolder Folder;
    // The key and the contents fill whole blocks: no padding to decrypt.
    const std::string Plain = testing::RandomBytes(16 * 320 - StaleTemporariesKey.size(), 21);
    const std::string Name = Decrypting ? "plain.qnm" : "plain";
    WriteBytes(Folder / Name,
               Decrypting ? testing::ReferenceEncryptedFile(StaleTemporariesKey, Plain) : Plain);
    const std::string Stale = testing::TemporaryNameOf(Name);
    WriteBytes(Folder / Stale, "half of an earlier result");
    std::vector<std::string> Told;
    CommandHooks Hooks;
    Hooks.RemovedTemporary = [&Told](const std::string& Path) { Told.push_back(Path); };
    FileSystemCalls Calls = SystemCalls();
    WithoutUnnamedFiles(Calls);

    const CommandResult Result =
        Decrypting ? DecryptFileWith(Folder / Name, StaleTemporariesKey, Hooks, Calls)
                   : EncryptFileWith(Folder / Name, StaleTemporariesKey, Hooks, Calls);
    ASSERT_TRUE(Result.Succeeded()) << Result.Message;
    EXPECT_EQ(Told, std::vector<std::string>{Folder / Stale});
    const std::string Done = Decrypting ? "plain" : "plain.qnm";
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{Done});
    EXPECT_TRUE(ReadBytes(Folder / Done) ==
                (Decrypting ? Plain : testing::ReferenceEncryptedFile(StaleTemporariesKey, Plain)));
  }
  TempFolder Folder;
  WriteBytes(Folder / "plain", "contents");
  const std::string Stale = testing::TemporaryNameOf("plain");
  WriteBytes(Folder / Stale, "left behind");
  FileSystemCalls NoLocks = SystemCalls();
  NoLocks.Flock = [](int, int) {
    errno = ENOLCK;
    return -1;
  };
  bool Told = false;
  CommandHooks Hooks;
  Hooks.RemovedTemporary = [&Told](const std::string&) { Told = true; };
  ASSERT_TRUE(EncryptFileWith(Folder / "plain", StaleTemporariesKey, Hooks, NoLocks).Succeeded());
  EXPECT_FALSE(Told);
  EXPECT_TRUE(Exists(Folder / Stale));
}

// A caller that has looked in the folder already (the command-line program
// over many files of one folder) is asked, with that folder, and can skip the
// look: the leftovers of both kinds then stay where they are until a command
// looks again.
TEST(StaleTemporaries, TheCallerIsAskedWithTheFolderAndMaySkipTheLook) {
  for (const bool Look : {false, true}) {
    TempFolder Folder;
    WriteBytes(Folder / "plain", "contents");
    const std::string Stale = testing::TemporaryNameOf("plain");
    WriteBytes(Folder / Stale, "left behind");
    // A killed command's result, and its original under the aside name.
    WriteBytes(Folder / "moved.qnm", "result");
    const std::string Aside = AsideNameFor("moved");
    WriteBytes(Folder / Aside, "moved aside by a killed command");
    struct stat FolderStatus {};
    ASSERT_EQ(stat(Folder.Path().c_str(), &FolderStatus), 0);
    std::vector<std::pair<dev_t, ino_t>> Asked;
    std::vector<std::string> Told;
    CommandHooks Hooks;
    Hooks.LookForLeftovers = [&](const struct stat& Status) {
      Asked.emplace_back(Status.st_dev, Status.st_ino);
      return Look;
    };
    Hooks.RemovedTemporary = [&Told](const std::string& Path) { Told.push_back(Path); };
    Hooks.PutBackOriginal = [&Told](const std::string& Path) { Told.push_back(Path); };

    ASSERT_TRUE(EncryptFile(Folder / "plain", StaleTemporariesKey, Hooks).Succeeded());
    EXPECT_EQ(Asked,
              (std::vector<std::pair<dev_t, ino_t>>{{FolderStatus.st_dev, FolderStatus.st_ino}}));
    EXPECT_EQ(Exists(Folder / Stale), !Look);
    EXPECT_EQ(Exists(Folder / Aside), !Look);
    EXPECT_EQ(Exists(Folder / "moved"), Look);
    const std::vector<std::string> Looked = {Folder / Stale, Folder / "moved"};
    EXPECT_EQ(Told, Look ? Looked : std::vector<std::string>());
  }
}

// Another command sweeps right after the temporary file was made, before it
// was locked, and removes it: the command sees that its name is gone, makes
// another, and completes.
TEST(StaleTemporaries, ATemporarySweptBeforeItsLockIsMadeAgain) {
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(3000, 24);
  WriteBytes(Folder / "plain", Plain);
  FileSystemCalls Calls = SystemCalls();
  WithoutUnnamedFiles(Calls);
  auto Swept = std::make_shared<std::vector<std::string>>();
  const std::string FolderPath = Folder.Path();
  Calls.Flock = [Swept, FolderPath](int Fd, int Operation) {
    if (Swept->empty()) {
      const int FolderFd = open(FolderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      RemoveStaleTemporaries(FolderFd, SystemCalls(),
                             [Swept](const std::string& Name) { Swept->push_back(Name); });
      close(FolderFd);
    }
    return SystemCalls().Flock(Fd, Operation);
  };
  const CommandResult Result = EncryptFileWith(Folder / "plain", StaleTemporariesKey, {}, Calls);
  ASSERT_EQ(Swept->size(), 1u);
  ASSERT_TRUE(Result.Succeeded()) << Result.Message;
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"plain.qnm"});
  EXPECT_TRUE(ReadBytes(Folder / "plain.qnm") ==
              testing::ReferenceEncryptedFile(StaleTemporariesKey, Plain));
}

// A stale temporary goes only when its file is whole in the folder, under
// its own name or a result's: else it may be the only whole copy (a change
// of key cut between its steps), and it stays and is reported. A file the
// file system hid is not the commands': it is never touched.
TEST(StaleTemporaries, RemovesATemporaryOnlyBesideAWholeCopyOfItsFile) {
  struct File {
    std::string Name;
    bool Reservation = false;  // the empty file with no permission bits
  };
  struct Case {
    const char* What;
    std::string Temporary;
    std::vector<File> Files;
    bool Removed;
  };
  const Case Cases[] = {
      {"its file", testing::TemporaryNameOf("data.bin"), {{"data.bin"}}, true},
      {"its encryption", testing::TemporaryNameOf("data.bin"), {{"data.bin.qnm"}}, true},
      {"its decryption", testing::TemporaryNameOf("data.bin.qnm"), {{"data.bin"}}, true},
      {"the file a change of key works on",
       testing::TemporaryNameOf("data.bin.qnm"),
       {{"data.bin.qnm"}},
       true},
      {"a result's name only reserved",
       testing::TemporaryNameOf("data.bin"),
       {{"data.bin.qnm", true}},
       false},
      {"its file missing, other names",
       testing::TemporaryNameOf("data.bin.qnm"),
       {{"data.qnm"}, {"data.bin.qnm.bak"}, {"data.bin.qn"}, {".data.bin.qnm"}},
       false},
      {"an older version's name", ".quenmire-0123456789abcdef.tmp", {{"data.bin"}}, false},
  };
  const std::string Hidden = ".fuse_hidden0000000400000001";
  for (const Case& C : Cases) {
    TempFolder Folder;
    WriteBytes(Folder / C.Temporary, "the only copy, maybe");
    WriteBytes(Folder / Hidden, "held open when it was removed");
    std::vector<std::string> Names = {C.Temporary, Hidden};
    for (const File& Each : C.Files) {
      WriteBytes(Folder / Each.Name, Each.Reservation ? "" : "contents");
      if (Each.Reservation) {
        ASSERT_EQ(chmod((Folder / Each.Name).c_str(), 0), 0);
      }
      Names.push_back(Each.Name);
    }
    std::vector<std::string> Kept;
    const std::vector<std::string> Removed = Sweep(Folder, SystemCalls(), &Kept);
    EXPECT_EQ(Removed,
              C.Removed ? std::vector<std::string>{C.Temporary} : std::vector<std::string>{})
        << C.What;
    EXPECT_EQ(Kept, C.Removed ? std::vector<std::string>{} : std::vector<std::string>{C.Temporary})
        << C.What;
    if (C.Removed) std::erase(Names, C.Temporary);
    std::sort(Names.begin(), Names.end());
    EXPECT_EQ(FolderNames(Folder.Path()), Names) << C.What;
    if (!C.Removed) {
      EXPECT_EQ(ReadBytes(Folder / C.Temporary), "the only copy, maybe") << C.What;
    }
    EXPECT_EQ(ReadBytes(Folder / Hidden), "held open when it was removed") << C.What;
  }
}

// A stop between the link that names a result and the removal of its
// temporary name (file systems without RENAME_NOREPLACE) leaves the
// original, the result and a second name of the result. The next command
// on the original is refused (the result's name is taken), and the second
// name goes all the same: the folder holds the two files the user sees.
TEST(StaleTemporary, ASecondNameOfAResultGoesWhenTheNextCommandIsRefused) {
  const struct {
    const char* Command;
    const char* Source;
    const char* Result;
  } Cases[] = {{"encrypt", "data.bin", "data.bin.qnm"}, {"decrypt", "data.bin.qnm", "data.bin"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Command);
    TempFolder Folder;
    const std::string Plain = testing::RandomBytes(500, 5);
    const std::string Encrypted = testing::ReferenceEncryptedFile(StaleTemporariesKey, Plain);
    const bool Encrypting = std::string(C.Command) == "encrypt";
    WriteBytes(Folder / C.Source, Encrypting ? Plain : Encrypted);
    WriteBytes(Folder / C.Result, Encrypting ? Encrypted : Plain);
    const std::string Second = testing::TemporaryNameOf(C.Source, "0badf00d");
    ASSERT_EQ(link((Folder / C.Result).c_str(), (Folder / Second).c_str()), 0);

    std::vector<std::string> Told;
    CommandHooks Hooks;
    Hooks.RemovedTemporary = [&Told](const std::string& Path) { Told.push_back(Path); };
    const CommandResult Result =
        Encrypting ? EncryptFileWith(Folder / C.Source, StaleTemporariesKey, Hooks, SystemCalls())
                   : DecryptFileWith(Folder / C.Source, StaleTemporariesKey, Hooks, SystemCalls());
    EXPECT_EQ(Result.Status, CommandStatus::TargetExists) << Result.Message;
    EXPECT_EQ(Told, std::vector<std::string>{Folder / Second});
    std::vector<std::string> Names = {C.Source, C.Result};
    std::sort(Names.begin(), Names.end());
    EXPECT_EQ(FolderNames(Folder.Path()), Names);
    EXPECT_EQ(ReadBytes(Folder / "data.bin"), Plain);
    EXPECT_EQ(ReadBytes(Folder / "data.bin.qnm"), Encrypted);
  }
}

}  // namespace
}  // namespace quenmire
