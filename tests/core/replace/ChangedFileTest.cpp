// Another program changes the file while a command runs. The command must
// notice, keep the changed file as it is, keep no stale result, and say so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "tests/core/InjectedCalls.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::IsFolder;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

const std::string ChangedFileKey = "change key";

// The folder as the test sees it: the file's folder, reached through a link
// that the folder-swap case points elsewhere.
struct Scene {
  std::string Root;
  std::string Path;         // the path given to the command (through Root/link)
  std::string Name;         // the file's name
  std::string Before;       // its bytes before the command
  std::string After;        // its bytes once the change is made
  std::string OtherFolder;  // the folder the link is swapped to
  std::string OtherBytes;   // the file of the same name there
};

struct Change {
  const char* Name;
  std::function<void(Scene&)> Make;
  bool SwapsFolder = false;
};

void Overwrite(const std::string& Path, const std::string& Bytes, int Flags) {
  const int Fd = open(Path.c_str(), O_WRONLY | Flags);
  ASSERT_GE(Fd, 0);
  ASSERT_EQ(write(Fd, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
  close(Fd);
}

const std::vector<Change>& Changes() {
  static const std::vector<Change> All = {
      {"RewrittenInPlace",
       [](Scene& S) {
         S.After = testing::RandomBytes(S.Before.size(), 77);
         Overwrite(S.Path, S.After, 0);
       }},
      {"Appended",
       [](Scene& S) {
         S.After = S.Before + "appended";
         Overwrite(S.Path, "appended", O_APPEND);
       }},
      {"RewrittenWithItsTimeSetBack",
       [](Scene& S) {
         // As rsync --inplace --times does: the same size, the old
         // modification time; only the change time shows it.
         S.After = testing::RandomBytes(S.Before.size(), 78);
         Overwrite(S.Path, S.After, 0);
         const timespec Old[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
         ASSERT_EQ(utimensat(AT_FDCWD, S.Path.c_str(), Old, 0), 0);
       }},
      {"Shortened",
       [](Scene& S) {
         S.After = S.Before.substr(0, S.Before.size() / 2);
         ASSERT_EQ(truncate(S.Path.c_str(), static_cast<off_t>(S.After.size())), 0);
       }},
      {"ReplacedByRename",
       [](Scene& S) {
         S.After = "the new version, saved by an editor";
         const std::string Saved = S.Root + "/A/.saving";
         WriteBytes(Saved, S.After);
         ASSERT_EQ(std::rename(Saved.c_str(), S.Path.c_str()), 0);
       }},
      {"FolderLinkSwapped",
       [](Scene& S) {
         S.After = S.Before;
         const std::string NewLink = S.Root + "/newlink";
         ASSERT_EQ(symlink("B", NewLink.c_str()), 0);
         ASSERT_EQ(std::rename(NewLink.c_str(), (S.Root + "/link").c_str()), 0);
       },
       true},
  };
  return All;
}

void PrintTo(const Change& What, std::ostream* Out) {
  *Out << What.Name;
}

enum class Moment { WhileReading, BeforeRemoval };
enum class ChangedFileCommand { Encrypt, Decrypt };

using ChangeCase = std::tuple<ChangedFileCommand, Moment, Change>;

class ChangedDuringCommand : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedDuringCommand, KeepsTheChangedFileAndNoResult) {
  const auto& [Command, When, What] = GetParam();
  TempFolder Folder;
  Scene S;
  S.Root = Folder.Path();
  ASSERT_EQ(mkdir((S.Root + "/A").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((S.Root + "/B").c_str(), 0755), 0);
  ASSERT_EQ(symlink("A", (S.Root + "/link").c_str()), 0);
  const std::string Plain = testing::RandomBytes(3000, 3);
  WriteBytes(S.Root + "/A/f", Plain);
  S.Name = "f";
  if (Command == ChangedFileCommand::Decrypt) {
    ASSERT_TRUE(EncryptFile(S.Root + "/A/f", ChangedFileKey).Succeeded());
    S.Name = "f.qnm";
  }
  S.Path = S.Root + "/link/" + S.Name;
  S.Before = ReadBytes(S.Path);
  // An old modification time: a rewrite in the same clock tick as the test's
  // own write still shows.
  const timespec Old[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, S.Path.c_str(), Old, 0), 0);
  S.OtherBytes = "a different file in the other folder";
  WriteBytes(S.Root + "/B/" + S.Name, S.OtherBytes);

  FileSystemCalls Calls = SystemCalls();
  auto Done = std::make_shared<bool>(false);
  auto Scene_ = &S;
  const auto ChangeOnce = [Done, Scene_, Make = What.Make] {
    if (*Done) return;
    *Done = true;
    Make(*Scene_);
  };
  if (When == Moment::WhileReading) {
    auto Reads = std::make_shared<int>(0);
    Calls.Read = [Reads, ChangeOnce](int Fd, void* Buffer, size_t Count) {
      if (++*Reads == 2) ChangeOnce();
      return SystemCalls().Read(Fd, Buffer, Count);
    };
  } else {
    // The folder is synced once the result has its name, just before the
    // original would go.
    Calls.FSync = [ChangeOnce](int Fd) {
      if (IsFolder(Fd)) ChangeOnce();
      return SystemCalls().FSync(Fd);
    };
  }
  const CommandResult Result = Command == ChangedFileCommand::Encrypt
                                   ? EncryptFileWith(S.Path, ChangedFileKey, {}, Calls, 512)
                                   : DecryptFileWith(S.Path, ChangedFileKey, {}, Calls, 512);

  ASSERT_TRUE(*Done) << "the change was never made";
  EXPECT_EQ(Result.Status, CommandStatus::FileChanged) << Result.Message;
  EXPECT_NE(Result.Message.find(testing::InQuotes(S.Path) + " changed"), std::string::npos)
      << Result.Message;
  EXPECT_NE(Result.Message.find("left as it is"), std::string::npos) << Result.Message;
  EXPECT_EQ(Result.Message.find(ChangedFileKey), std::string::npos);
  EXPECT_EQ(Result.Title, "File changed");
  EXPECT_EQ(FolderNames(S.Root + "/A"), std::vector<std::string>{S.Name});
  EXPECT_EQ(ReadBytes(S.Root + "/A/" + S.Name), S.After);
  EXPECT_EQ(FolderNames(S.Root + "/B"), std::vector<std::string>{S.Name});
  EXPECT_EQ(ReadBytes(S.Root + "/B/" + S.Name), S.OtherBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedDuringCommand,
    ::testing::Combine(::testing::Values(ChangedFileCommand::Encrypt, ChangedFileCommand::Decrypt),
                       ::testing::Values(Moment::WhileReading, Moment::BeforeRemoval),
                       ::testing::ValuesIn(Changes())),
    [](const auto& Info) {
      return std::string(std::get<0>(Info.param) == ChangedFileCommand::Encrypt ? "Encrypt"
                                                                                : "Decrypt") +
             (std::get<1>(Info.param) == Moment::WhileReading ? "WhileReading" : "BeforeRemoval") +
             std::get<2>(Info.param).Name;
    });

// The checks compare with the file as it was opened: an unchanged file goes
// through, however often it is looked at.
TEST(UnchangedFile, IsReplacedThroughAFolderLink) {
  TempFolder Folder;
  ASSERT_EQ(mkdir((Folder / "A").c_str(), 0755), 0);
  ASSERT_EQ(symlink("A", (Folder / "link").c_str()), 0);
  WriteBytes(Folder / "A/f", "contents");
  const CommandResult Result = EncryptFile(Folder / "link/f", ChangedFileKey);
  EXPECT_EQ(Result.Status, CommandStatus::Encrypted) << Result.Message;
  EXPECT_EQ(FolderNames(Folder / "A"), std::vector<std::string>{"f.qnm"});
}

// A file system may show other times of a file whose bytes stay the same
// (rclone's mount shows a file it has just written or renamed with a time
// of its own for about a second): the file is read again, and counts as
// unchanged when every byte is the same; a change of its bytes is caught
// by the cases above, also where only the change time shows it.
TEST(UnchangedFile, TimesThatChangeWhileTheBytesStayAreNoChange) {
  for (const int Shift : {5, -5}) {
    SCOPED_TRACE(Shift);
    TempFolder Folder;
    const std::string Plain = testing::RandomBytes(3000, 9);
    WriteBytes(Folder / "f", Plain);
    FileSystemCalls Calls = SystemCalls();
    // The first fresh look at the file, when it is opened, shows its times
    // shifted; every later look shows them as they are.
    auto Looks = std::make_shared<int>(0);
    Calls.FStatAt = [Looks, Shift](int Dir, const char* Name, struct stat* Status, int Flags) {
      const int Result = SystemCalls().FStatAt(Dir, Name, Status, Flags);
      if (Result == 0 && (Flags & AT_STATX_FORCE_SYNC) != 0 && S_ISREG(Status->st_mode) &&
          ++*Looks == 1) {
        Status->st_mtim.tv_sec += Shift;
        Status->st_ctim.tv_sec += Shift;
      }
      return Result;
    };
    const CommandResult Result = EncryptFileWith(Folder / "f", ChangedFileKey, {}, Calls, 512);
    ASSERT_GE(*Looks, 2);
    EXPECT_EQ(Result.Status, CommandStatus::Encrypted) << Result.Message;
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"f.qnm"});
    EXPECT_EQ(ReadBytes(Folder / "f.qnm"), testing::ReferenceEncryptedFile(ChangedFileKey, Plain));
  }
}

}  // namespace
}  // namespace quenmire
