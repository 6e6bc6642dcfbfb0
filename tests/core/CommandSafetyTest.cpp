/*
 * Tests that encrypting and decrypting a file keep its permission bits and modification time, and
 * that a command that cannot finish leaves the folder as it was and says why. KeepsModeAndTime
 * sets a mode and a time, encrypts to the ".qnm" name, then decrypts back, checking both results.
 * RunInReadOnlyFolder locks the folder and, when running as root, runs the command in a forked
 * child that has given up root's rights; the child passes its result back through a pipe as
 * status, newline, message. CommandFailure starts from SystemCalls(), swaps in one or two failing
 * calls, and runs every injected failure against both commands.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/FileCommands.h"
#include "core/FileCommandsWithCalls.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Only the two properties the commands must carry over from the original to the file that replaces
// it.
struct FileState {
  mode_t Permissions = 0;
  timespec Modified{};
};

// Masks st_mode with 07777 so the file type is not compared, only the permission, set-ID and
// sticky bits; a failed stat is recorded as a test failure naming the path, and the zeroed status
// is still returned.
FileState StateOf(const std::string& Path) {
  struct stat Status {};
  EXPECT_EQ(stat(Path.c_str(), &Status), 0) << Path;
  return {static_cast<mode_t>(Status.st_mode & 07777), Status.st_mtim};
}

struct ModeCase {
  mode_t Given;
  mode_t Kept;  // the permission bits 0777 only: no set-user-ID, set-group-ID or sticky bit
};

// Names each case in test output by its given mode in octal, so 04755 shows as 4755.
void PrintTo(const ModeCase& Case, std::ostream* Out) {
  *Out << std::oct << Case.Given;
}

class KeepsModeAndTime : public ::testing::TestWithParam<ModeCase> {};

TEST_P(KeepsModeAndTime, OnTheEncryptedAndTheRestoredFile) {
  TempFolder Folder;
  const std::string Path = Folder / "notes.txt";
  WriteBytes(Path, "some notes");
  // The mode is set with chmod after the file exists, so the umask does not trim it; the check
  // further down confirms that the set-ID and sticky bits really took, so a later mismatch comes
  // from the command.
  ASSERT_EQ(chmod(Path.c_str(), GetParam().Given), 0);
  // UTIME_OMIT in the first entry leaves the access time alone, so only the modification time is
  // set.
  const timespec Times[2] = {{0, UTIME_OMIT}, {981173106, 123456789}};  // 2001, with nanoseconds
  ASSERT_EQ(utimensat(AT_FDCWD, Path.c_str(), Times, 0), 0);
  ASSERT_EQ(StateOf(Path).Permissions, GetParam().Given);

  // The encrypted file takes the name with ".qnm" appended and must show Kept, so 04755 comes out
  // as 0755.
  ASSERT_TRUE(EncryptFile(Path, "key").Succeeded());
  FileState Encrypted = StateOf(Path + ".qnm");
  EXPECT_EQ(Encrypted.Permissions, GetParam().Kept);
  EXPECT_EQ(Encrypted.Modified.tv_sec, 981173106);
  EXPECT_EQ(Encrypted.Modified.tv_nsec, 123456789);

  // Decrypting restores the original name and must again show Kept and the same seconds and
  // nanoseconds.
  ASSERT_TRUE(DecryptFile(Path + ".qnm", "key").Succeeded());
  FileState Restored = StateOf(Path);
  EXPECT_EQ(Restored.Permissions, GetParam().Kept);
  EXPECT_EQ(Restored.Modified.tv_sec, 981173106);
  EXPECT_EQ(Restored.Modified.tv_nsec, 123456789);
}

// A read-only file can be replaced too: only the folder must be writable.
INSTANTIATE_TEST_SUITE_P(Modes, KeepsModeAndTime,
                         ::testing::Values(ModeCase{0600, 0600}, ModeCase{0640, 0640},
                                           ModeCase{0644, 0644}, ModeCase{0755, 0755},
                                           ModeCase{0400, 0400}, ModeCase{0444, 0444},
                                           ModeCase{04755, 0755}, ModeCase{02750, 0750},
                                           ModeCase{01777, 0777}, ModeCase{07700, 0700}));

// Runs Command where the folder cannot be written to. As root, that needs a
// child process that has given up root's rights.
CommandResult RunInReadOnlyFolder(const std::string& Folder,
                                  CommandResult (*Command)(const std::string&, const std::string&,
                                                           const CommandHooks&),
                                  const std::string& Path) {
  // Without root, folder permissions apply to this process, so chmod 0555 alone makes the folder
  // unwritable and the command can run in place.
  if (geteuid() != 0) {
    chmod(Folder.c_str(), 0555);
    CommandResult Result = Command(Path, "key", {});
    chmod(Folder.c_str(), 0755);
    return Result;
  }
  // The folder is locked before forking and unlocked only after the child has been waited for, so
  // the command never sees it writable.
  chmod(Folder.c_str(), 0555);
  int Pipe[2];
  if (pipe(Pipe) != 0) return {};
  const pid_t Child = fork();
  // Rights are dropped in this order: supplementary groups, then the group IDs, then the user IDs.
  // Once setresuid has given up root, the groups could no longer be changed.
  if (Child == 0) {
    close(Pipe[0]);
    const uid_t Nobody = 65534;
    if (setgroups(0, nullptr) != 0 || setresgid(Nobody, Nobody, Nobody) != 0 ||
        setresuid(Nobody, Nobody, Nobody) != 0) {
      // Exit code 3 means the rights could not be dropped; _exit keeps the forked copy from
      // running the parent's exit handlers.
      _exit(3);
    }
    const CommandResult Result = Command(Path, "key", {});
    // Report format: the numeric status, a newline, then the message. The parent splits only at
    // the first newline, so the message may hold more of them.
    const std::string Report =
        std::to_string(static_cast<int>(Result.Status)) + "\n" + Result.Message;
    const bool Written =
        write(Pipe[1], Report.data(), Report.size()) == static_cast<ssize_t>(Report.size());
    _exit(Written ? 0 : 4);
  }
  // The parent closes its write end so that read sees end of file once the child has finished.
  close(Pipe[1]);
  std::string Report;
  char Buffer[4096];
  // Reads until end of file or an error, so a report longer than 4096 bytes arrives in several
  // pieces.
  for (ssize_t Count; (Count = read(Pipe[0], Buffer, sizeof Buffer)) > 0;) {
    Report.append(Buffer, static_cast<std::size_t>(Count));
  }
  close(Pipe[0]);
  int Status = 0;
  waitpid(Child, &Status, 0);
  chmod(Folder.c_str(), 0755);
  // A nonzero exit (3 or 4) or a death by signal fails the test here, but whatever was reported is
  // still parsed and returned.
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "child status " << Status;
  CommandResult Result;
  const auto Newline = Report.find('\n');
  // With no newline, as when the child wrote nothing, a default CommandResult is returned.
  if (Newline == std::string::npos) return Result;
  Result.Status = static_cast<CommandStatus>(std::stoi(Report.substr(0, Newline)));
  Result.Message = Report.substr(Newline + 1);
  return Result;
}

TEST(UnwritableFolder, LeavesTheFileAsItWasAndSaysWhy) {
  TempFolder Root;
  const std::string Folder = Root / "locked";
  ASSERT_EQ(mkdir(Folder.c_str(), 0755), 0);
  ASSERT_EQ(chmod(Root.Path().c_str(), 0755), 0);  // the child must reach it
  WriteBytes(Folder + "/plain.txt", "plain contents");
  WriteBytes(Folder + "/other.txt", "other contents");
  ASSERT_TRUE(EncryptFile(Folder + "/other.txt", "key").Succeeded());
  // Saved to prove that the refused decryption left the encrypted bytes exactly as they were.
  const std::string Encrypted = ReadBytes(Folder + "/other.txt.qnm");

  const CommandResult Encrypt = RunInReadOnlyFolder(Folder, EncryptFile, Folder + "/plain.txt");
  EXPECT_EQ(Encrypt.Status, CommandStatus::Failed);
  // The message must carry the system's text for EACCES, the error a locked folder gives.
  EXPECT_NE(Encrypt.Message.find(std::strerror(EACCES)), std::string::npos) << Encrypt.Message;
  EXPECT_NE(Encrypt.Message.find("was left unchanged"), std::string::npos) << Encrypt.Message;

  const CommandResult Decrypt = RunInReadOnlyFolder(Folder, DecryptFile, Folder + "/other.txt.qnm");
  EXPECT_EQ(Decrypt.Status, CommandStatus::Failed);
  EXPECT_NE(Decrypt.Message.find(std::strerror(EACCES)), std::string::npos) << Decrypt.Message;

  // Exactly the two original names remain: no temporary or partial output is left behind.
  EXPECT_EQ(FolderNames(Folder), (std::vector<std::string>{"other.txt.qnm", "plain.txt"}));
  EXPECT_EQ(ReadBytes(Folder + "/plain.txt"), "plain contents");
  EXPECT_EQ(ReadBytes(Folder + "/other.txt.qnm"), Encrypted);
}

enum class Which { Encrypt, Decrypt };

// One failure point: Inject rewires calls in a FileSystemCalls, while Status and MessagePart are
// what the result must show.
struct InjectedFailure {
  const char* Name;
  std::function<void(FileSystemCalls&)> Inject;
  CommandStatus Status;
  const char* MessagePart;
};

void PrintTo(const InjectedFailure& Failure, std::ostream* Out) {
  *Out << Failure.Name;
}

const InjectedFailure Failures[] = {
    {"ReadError",
     [](FileSystemCalls& C) {
       // Every read fails with EIO.
       C.Read = [](int, void*, size_t) -> ssize_t {
         errno = EIO;
         return -1;
       };
     },
     CommandStatus::Failed, "Cannot read"},
    {"TooLargeForMemory",
     [](FileSystemCalls& C) {
       // A read that throws bad_alloc must end as a Failed result with a memory message, not as an
       // exception escaping the command.
       C.Read = [](int, void*, size_t) -> ssize_t { throw std::bad_alloc(); };
     },
     CommandStatus::Failed, "Not enough memory"},
    {"DiskFull",
     [](FileSystemCalls& C) {
       // Every write fails with ENOSPC; the expected text is strerror(ENOSPC) itself.
       C.Write = [](int, const void*, size_t) -> ssize_t {
         errno = ENOSPC;
         return -1;
       };
     },
     CommandStatus::Failed, std::strerror(ENOSPC)},
    {"FileStatusFails",
     [](FileSystemCalls& C) {
       // The opened file's status, asked through its descriptor.
       C.FStatAt = [](int Dir, const char* Name, struct stat* Status, int Flags) {
         // Only descriptor lookups (AT_EMPTY_PATH with an empty name) fail; lookups by name go to
         // the real call.
         if ((Flags & AT_EMPTY_PATH) != 0 && *Name == '\0') {
           errno = EIO;
           return -1;
         }
         return SystemCalls().FStatAt(Dir, Name, Status, Flags);
       };
     },
     CommandStatus::Failed, "Cannot read"},
    {"TargetNameCannotBeChecked",
     [](FileSystemCalls& C) {
       // The first look is at the file itself, the second at the name the
       // result is to take.
       auto Looks = std::make_shared<int>(0);
       // The counter lives in a shared_ptr so every copy of this std::function shares it: only the
       // second call fails, with EACCES, and all other calls are real.
       C.FStatAt = [Looks](int Dir, const char* Name, struct stat* Status, int Flags) {
         if (++*Looks == 2) {
           errno = EACCES;
           return -1;
         }
         return SystemCalls().FStatAt(Dir, Name, Status, Flags);
       };
     },
     CommandStatus::Failed, "Cannot use the name"},
    {"NamingFails",
     [](FileSystemCalls& C) {
       // Neither the unnamed file nor a temporary one can take the name.
       C.LinkAt = [](int, const char*, int, const char*, int) {
         errno = EIO;
         return -1;
       };
       // With both naming routes failing, the command has no way to put its result in place.
       C.RenameNoReplace = [](int, const char*, const char*) {
         errno = EIO;
         return -1;
       };
     },
     CommandStatus::Failed, std::strerror(EIO)},
};

class CommandFailure : public ::testing::TestWithParam<std::tuple<Which, InjectedFailure>> {};

TEST_P(CommandFailure, ReportsItAndKeepsTheOriginal) {
  const auto& [Command, Failure] = GetParam();
  TempFolder Folder;
  WriteBytes(Folder / "a.txt", "contents of a");
  std::string Path = Folder / "a.txt";
  // For Decrypt, the file is first encrypted with the real calls, so only the decryption meets the
  // injected failure.
  if (Command == Which::Decrypt) {
    ASSERT_TRUE(EncryptFile(Path, "pa55phrase").Succeeded());
    Path += ".qnm";
  }
  const std::string Before = ReadBytes(Path);

  FileSystemCalls Calls = SystemCalls();
  Failure.Inject(Calls);
  const CommandResult Result = Command == Which::Encrypt
                                   ? EncryptFileWith(Path, "pa55phrase", {}, Calls)
                                   : DecryptFileWith(Path, "pa55phrase", {}, Calls);
  EXPECT_EQ(Result.Status, Failure.Status);
  EXPECT_FALSE(Result.Succeeded());
  EXPECT_NE(Result.Message.find(Failure.MessagePart), std::string::npos) << Result.Message;
  // The message must name the path, quoted the way InQuotes renders it.
  EXPECT_NE(Result.Message.find(testing::InQuotes(Path)), std::string::npos) << Result.Message;
  // The key must never appear in the message.
  EXPECT_EQ(Result.Message.find("pa55phrase"), std::string::npos) << Result.Message;
  // Exactly one name remains, the input's: no temporary file or output is left.
  EXPECT_EQ(FolderNames(Folder.Path()),
            std::vector<std::string>{Command == Which::Encrypt ? "a.txt" : "a.txt.qnm"});
  EXPECT_EQ(ReadBytes(Path), Before);
}

INSTANTIATE_TEST_SUITE_P(Points, CommandFailure,
                         ::testing::Combine(::testing::Values(Which::Encrypt, Which::Decrypt),
                                            ::testing::ValuesIn(Failures)),
                         [](const auto& Info) {
                           // Test names join the command and the failure, such as EncryptDiskFull
                           // or DecryptNamingFails.
                           return std::string(std::get<0>(Info.param) == Which::Encrypt
                                                  ? "Encrypt"
                                                  : "Decrypt") +
                                  std::get<1>(Info.param).Name;
                         });

}  // namespace
}  // namespace quenmire
