// The hidden temporary file of a command is locked while it is written, and
// each command first removes the unlocked ones from its file's folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AsideName.h"
#include "FileCommandsWithCalls.h"
#include "InjectedCalls.h"
#include "NewFile.h"
#include "StaleTemporaries.h"
#include "support/NettleReference.h"
#include "support/TempFolder.h"

namespace quenmire {
namespace {

using testing::Exists;
using testing::FolderNames;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WithoutUnnamedFiles;
using testing::WriteBytes;

const std::string Key = "stale temporary key";
const std::string Stale = ".quenmire-0123456789abcdef.tmp";
const std::string OtherStale = ".quenmire-fedcba9876543210.tmp";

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

std::vector<std::string> Sweep(const TempFolder& Folder, const FileSystemCalls& Calls) {
  std::vector<std::string> Removed;
  const int FolderFd = OpenFolder(Folder);
  EXPECT_GE(FolderFd, 0);
  RemoveStaleTemporaries(FolderFd, Calls,
                         [&Removed](const std::string& Name) { Removed.push_back(Name); });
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
  for (const Case& C : Cases) EXPECT_EQ(IsTemporaryName(C.Name), C.Temporary) << C.Name;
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
    NewFile Result(FolderFd, Calls);
    ASSERT_EQ(Result.Create(), 0);
    const std::string Name = Result.TemporaryName();
    EXPECT_TRUE(IsTemporaryName(Name)) << Name;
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

// A command removes what an earlier one left in its folder, says which, and
// does its own work as usual; the removal needs no lock support to be safe:
// where locks fail, nothing is removed.
TEST(StaleTemporaries, ACommandRemovesTheRemainsOfAKilledOneAndTellsTheCaller) {
  for (const bool Decrypting : {false, true}) {
    TempFolder Folder;
    // The key and the contents fill whole blocks: no padding to decrypt.
    const std::string Plain = testing::RandomBytes(16 * 320 - Key.size(), 21);
    const std::string Name = Decrypting ? "plain.qnm" : "plain";
    WriteBytes(Folder / Name, Decrypting ? testing::ReferenceEncryptedFile(Key, Plain) : Plain);
    WriteBytes(Folder / Stale, "half of an earlier result");
    std::vector<std::string> Told;
    CommandHooks Hooks;
    Hooks.RemovedTemporary = [&Told](const std::string& Path) { Told.push_back(Path); };
    FileSystemCalls Calls = SystemCalls();
    WithoutUnnamedFiles(Calls);

    const CommandResult Result = Decrypting ? DecryptFileWith(Folder / Name, Key, Hooks, Calls)
                                            : EncryptFileWith(Folder / Name, Key, Hooks, Calls);
    ASSERT_TRUE(Result.Succeeded()) << Result.Message;
    EXPECT_EQ(Told, std::vector<std::string>{Folder / Stale});
    const std::string Done = Decrypting ? "plain" : "plain.qnm";
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{Done});
    EXPECT_TRUE(ReadBytes(Folder / Done) ==
                (Decrypting ? Plain : testing::ReferenceEncryptedFile(Key, Plain)));
  }
  TempFolder Folder;
  WriteBytes(Folder / "plain", "contents");
  WriteBytes(Folder / Stale, "left behind");
  FileSystemCalls NoLocks = SystemCalls();
  NoLocks.Flock = [](int, int) {
    errno = ENOLCK;
    return -1;
  };
  bool Told = false;
  CommandHooks Hooks;
  Hooks.RemovedTemporary = [&Told](const std::string&) { Told = true; };
  ASSERT_TRUE(EncryptFileWith(Folder / "plain", Key, Hooks, NoLocks).Succeeded());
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

    ASSERT_TRUE(EncryptFile(Folder / "plain", Key, Hooks).Succeeded());
    EXPECT_EQ(Asked, (std::vector<std::pair<dev_t, ino_t>>{
                         {FolderStatus.st_dev, FolderStatus.st_ino}}));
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
  const CommandResult Result = EncryptFileWith(Folder / "plain", Key, {}, Calls);
  ASSERT_EQ(Swept->size(), 1u);
  ASSERT_TRUE(Result.Succeeded()) << Result.Message;
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"plain.qnm"});
  EXPECT_TRUE(ReadBytes(Folder / "plain.qnm") == testing::ReferenceEncryptedFile(Key, Plain));
}

}  // namespace
}  // namespace quenmire
