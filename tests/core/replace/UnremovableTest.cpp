// An original that can be seen up front to be impossible to remove or
// replace (chattr +i or +a on it, +i or +a on its folder, a sticky folder
// of someone else's) is refused before anything is written, with a message
// that names the reason; Encrypt, Decrypt and Rekey alike. The flags are set
// for real (root, a file system with inode flags); skipped otherwise.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "tests/support/NettleReference.h"
#include "tests/support/RunAsUser.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

const std::string UnremovableKey = "unremovable";

// Sets (or clears, with 0) the inode flags of Path. Returns 0 or the errno.
int SetFlags(const std::string& Path, int Flags) {
  const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0) return errno;
  int Old = 0;
  int Error = ioctl(Fd, FS_IOC_GETFLAGS, &Old) == 0 ? 0 : errno;
  if (Error == 0) {
    int New = (Old & ~(FS_IMMUTABLE_FL | FS_APPEND_FL)) | Flags;
    Error = ioctl(Fd, FS_IOC_SETFLAGS, &New) == 0 ? 0 : errno;
  }
  close(Fd);
  return Error;
}

// Clears the flags again before the folder is removed, also when a check
// failed.
struct FlagsCleared {
  std::vector<std::string> Paths;
  ~FlagsCleared() {
    for (const std::string& Path : Paths) SetFlags(Path, 0);
  }
};

enum class Flagged { File, Folder, StickyFolder };

struct Unremovable {
  const char* Name;
  Flagged Where;
  int Flags;     // for File and Folder
  uid_t Caller;  // 0 for root; StickyFolder: the caller's uid
  bool Refused;
  const char* Reason;  // a part of the refusal's text
};

void PrintTo(const Unremovable& Case, std::ostream* Out) {
  *Out << Case.Name;
}

// The sticky folder belongs to root; the file to 2001.
const std::vector<Unremovable>& UnremovableCases() {
  static const std::vector<Unremovable> All = {
      {"ImmutableFile", Flagged::File, FS_IMMUTABLE_FL, 0, true,
       "it is marked immutable (chattr +i)"},
      {"AppendOnlyFile", Flagged::File, FS_APPEND_FL, 0, true,
       "it is marked append-only (chattr +a)"},
      {"ImmutableFolder", Flagged::Folder, FS_IMMUTABLE_FL, 0, true,
       "is marked immutable (chattr +i), so no file in it can be removed"},
      {"AppendOnlyFolder", Flagged::Folder, FS_APPEND_FL, 0, true,
       "is marked append-only (chattr +a), so no file in it can be removed"},
      {"StickyFolderSomeoneElsesFile", Flagged::StickyFolder, 0, 2002, true,
       "lets only the owner of a file remove it (sticky bit)"},
      {"StickyFolderOwnFile", Flagged::StickyFolder, 0, 2001, false, ""},
      {"StickyFolderRoot", Flagged::StickyFolder, 0, 0, false, ""},
  };
  return All;
}

// Runs Command as Caller (in a child process) or as root; returns its status.
CommandStatus RunAs(uid_t Caller, const std::function<CommandResult()>& Command,
                    std::string& Message) {
  if (Caller == 0) {
    const CommandResult Result = Command();
    Message = Result.Message;
    return Result.Status;
  }
  int Pipe[2];
  if (pipe(Pipe) != 0) return CommandStatus::Failed;
  // The message comes back through the pipe, which is read once the child
  // is done: it holds a few hundred bytes at most.
  const int Status = testing::RunAsUser(Caller, 3001, {}, [&] {
    close(Pipe[0]);
    const CommandResult Result = Command();
    if (write(Pipe[1], Result.Message.data(), Result.Message.size()) < 0) return 101;
    return static_cast<int>(Result.Status);
  });
  close(Pipe[1]);
  char Buffer[1024];
  ssize_t Got = 0;
  while ((Got = read(Pipe[0], Buffer, sizeof Buffer)) > 0) Message.append(Buffer, Got);
  close(Pipe[0]);
  if (Status < 0) return CommandStatus::Failed;
  return static_cast<CommandStatus>(Status);
}

class UnremovableOriginal : public ::testing::TestWithParam<Unremovable> {};

TEST_P(UnremovableOriginal, IsRefusedBeforeAnythingIsWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set inode flags and take other identities";
  const Unremovable& Case = GetParam();
  TempFolder Top;
  ASSERT_EQ(chmod(Top.Path().c_str(), 0755), 0);
  const std::string Folder = Top / "work";
  ASSERT_EQ(mkdir(Folder.c_str(), Case.Where == Flagged::StickyFolder ? 01777 : 0755), 0);
  ASSERT_EQ(chmod(Folder.c_str(), Case.Where == Flagged::StickyFolder ? 01777 : 0755), 0);
  const std::string Plain = testing::RandomBytes(300, 7);
  const std::string Encrypted = testing::ReferenceEncryptedFile(UnremovableKey, Plain);
  // One file to encrypt, one to decrypt and one to rekey.
  const std::vector<std::pair<std::string, std::string>> Files = {
      {"plain", Plain}, {"sealed.qnm", Encrypted}, {"again.qnm", Encrypted}};
  for (const auto& [Name, Bytes] : Files) {
    WriteBytes(Folder + "/" + Name, Bytes);
    ASSERT_EQ(chown((Folder + "/" + Name).c_str(), 2001, 3001), 0);
    ASSERT_EQ(chmod((Folder + "/" + Name).c_str(), 0644), 0);
  }
  FlagsCleared Cleared;
  if (Case.Where == Flagged::File) {
    for (const auto& File : Files) {
      const std::string Path = Folder + "/" + File.first;
      Cleared.Paths.push_back(Path);
      if (const int Error = SetFlags(Path, Case.Flags); Error != 0) {
        GTEST_SKIP() << "cannot set inode flags here: " << std::strerror(Error);
      }
    }
  } else if (Case.Where == Flagged::Folder) {
    Cleared.Paths.push_back(Folder);
    if (const int Error = SetFlags(Folder, Case.Flags); Error != 0) {
      GTEST_SKIP() << "cannot set inode flags here: " << std::strerror(Error);
    }
  }

  const FileSystemCalls& Calls = SystemCalls();
  const std::vector<std::pair<const char*, std::function<CommandResult()>>> Commands = {
      {"encrypt", [&] { return EncryptFileWith(Folder + "/plain", UnremovableKey, {}, Calls); }},
      {"decrypt",
       [&] { return DecryptFileWith(Folder + "/sealed.qnm", UnremovableKey, {}, Calls); }},
      {"rekey",
       [&] { return RekeyFileWith(Folder + "/again.qnm", UnremovableKey, "new", {}, Calls); }},
  };
  for (const auto& [Step, Command] : Commands) {
    SCOPED_TRACE(Step);
    std::string Message;
    const CommandStatus Status = RunAs(Case.Caller, Command, Message);
    if (Case.Refused) {
      EXPECT_EQ(Status, CommandStatus::Failed);
      EXPECT_NE(Message.find(Case.Reason), std::string::npos) << Message;
      EXPECT_NE(Message.find("Nothing was changed."), std::string::npos) << Message;
    } else {
      EXPECT_TRUE(Status == CommandStatus::Encrypted || Status == CommandStatus::Decrypted)
          << Message;
    }
  }
  if (Case.Refused) {
    EXPECT_EQ(FolderNames(Folder), (std::vector<std::string>{"again.qnm", "plain", "sealed.qnm"}));
    for (const auto& [Name, Bytes] : Files) EXPECT_EQ(ReadBytes(Folder + "/" + Name), Bytes);
  } else {
    EXPECT_EQ(FolderNames(Folder), (std::vector<std::string>{"again.qnm", "plain.qnm", "sealed"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnremovableOriginal, ::testing::ValuesIn(UnremovableCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The same refusals where the flags cannot be set for real (no root): the
// flags come through the system-call seam, the file's or the folder's as
// fstat tells them apart.
TEST(UnremovableOriginalSeen, ThroughTheFlagsOfTheFileAndTheFolder) {
  const struct {
    bool OnFolder;
    int Flags;
    const char* Reason;
  } Cases[] = {
      {false, FS_IMMUTABLE_FL, "it is marked immutable (chattr +i)"},
      {false, FS_APPEND_FL | FS_NODUMP_FL, "it is marked append-only (chattr +a)"},
      {true, FS_IMMUTABLE_FL, "is marked immutable (chattr +i), so no file in it"},
      {true, FS_APPEND_FL, "is marked append-only (chattr +a), so no file in it"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Reason);
    TempFolder Folder;
    const std::string Plain = testing::RandomBytes(100, 3);
    WriteBytes(Folder / "f", Plain);
    FileSystemCalls Calls = SystemCalls();
    Calls.GetInodeFlags = [&Case](int Fd, int& Flags) {
      struct stat Status {};
      if (fstat(Fd, &Status) != 0) return -1;
      Flags = S_ISDIR(Status.st_mode) == Case.OnFolder ? Case.Flags : 0;
      return 0;
    };
    const CommandResult Result = EncryptFileWith(Folder / "f", UnremovableKey, {}, Calls);
    EXPECT_EQ(Result.Status, CommandStatus::Failed);
    EXPECT_NE(Result.Message.find(Case.Reason), std::string::npos) << Result.Message;
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"f"});
    EXPECT_EQ(ReadBytes(Folder / "f"), Plain);
  }
  // Other flags refuse nothing.
  TempFolder Folder;
  WriteBytes(Folder / "f", "contents");
  FileSystemCalls Calls = SystemCalls();
  Calls.GetInodeFlags = [](int, int& Flags) {
    Flags = FS_NODUMP_FL | FS_NOATIME_FL | FS_EXTENT_FL;
    return 0;
  };
  EXPECT_EQ(EncryptFileWith(Folder / "f", UnremovableKey, {}, Calls).Status,
            CommandStatus::Encrypted);
}

}  // namespace
}  // namespace quenmire
