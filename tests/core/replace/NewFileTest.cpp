// The result has no name until it is complete: an unnamed file where the
// file system has them, else a hidden temporary name that a signal which
// ends the program removes first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "tests/core/InjectedCalls.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WithoutUnnamedFiles;
using testing::WriteBytes;

const std::string NewFileKey = "new file key";

// Records the folder's names at the first write of the result.
FileSystemCalls ListAtFirstWrite(FileSystemCalls Calls, const std::string& Folder,
                                 std::shared_ptr<std::vector<std::string>> Names) {
  // Names stays empty until the first write, so only that write's listing is kept. The original is
  // still in the folder at that moment, so the listing is never empty and is never taken again.
  Calls.Write = [Real = Calls.Write, Folder, Names](int Fd, const void* Buffer, size_t Count) {
    if (Names->empty()) *Names = FolderNames(Folder);
    return Real(Fd, Buffer, Count);
  };
  return Calls;
}

TEST(NewFile, HasNoNameWhileItIsWritten) {
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(2000, 9);
  WriteBytes(Folder / "plain", Plain);
  auto Names = std::make_shared<std::vector<std::string>>();
  const FileSystemCalls Calls = ListAtFirstWrite(SystemCalls(), Folder.Path(), Names);

  ASSERT_TRUE(EncryptFileWith(Folder / "plain", NewFileKey, {}, Calls, 256).Succeeded());
  // With unnamed files, the folder holds only the original while the result is written.
  EXPECT_EQ(*Names, std::vector<std::string>{"plain"});
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"plain.qnm"});
  EXPECT_EQ(ReadBytes(Folder / "plain.qnm"), testing::ReferenceEncryptedFile(NewFileKey, Plain));

  // Cleared so the decrypt records its own first write.
  Names->clear();
  ASSERT_TRUE(DecryptFileWith(Folder / "plain.qnm", NewFileKey, {}, Calls, 256).Succeeded());
  EXPECT_EQ(*Names, std::vector<std::string>{"plain.qnm"});
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"plain"});
}

TEST(NewFile, FallsBackToAHiddenTemporaryNameWithoutUnnamedFiles) {
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(2000, 10);
  WriteBytes(Folder / "plain", Plain);
  FileSystemCalls Calls = SystemCalls();
  // With no unnamed files, the command falls back to a hidden temporary name.
  WithoutUnnamedFiles(Calls);
  auto Names = std::make_shared<std::vector<std::string>>();
  Calls = ListAtFirstWrite(Calls, Folder.Path(), Names);

  ASSERT_TRUE(EncryptFileWith(Folder / "plain", NewFileKey, {}, Calls, 256).Succeeded());
  ASSERT_EQ(Names->size(), 2u);
  // The expected order lists the hidden name first and the original second.
  EXPECT_TRUE((*Names)[0].starts_with(".quenmire-")) << (*Names)[0];
  EXPECT_EQ((*Names)[1], "plain");
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"plain.qnm"});
  EXPECT_EQ(ReadBytes(Folder / "plain.qnm"), testing::ReferenceEncryptedFile(NewFileKey, Plain));

  // The signal handlers of the fallback are gone again.
  for (const int Signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction Now {};
    // Compared with SIG_DFL, so the handlers must go back to the default and not merely to any
    // earlier handler.
    ASSERT_EQ(sigaction(Signal, nullptr, &Now), 0);
    EXPECT_EQ(Now.sa_handler, SIG_DFL) << Signal;
  }
}

class SignalDuringFallback : public ::testing::TestWithParam<int> {};

// A child process runs the command on the fallback and is sent the signal
// while the temporary file is being written.
TEST_P(SignalDuringFallback, RemovesTheTemporaryFileAndEndsTheProgram) {
  const int Signal = GetParam();
  // Both directions run with a fresh folder and a fresh child each time.
  for (const bool Decrypting : {false, true}) {
    TempFolder Folder;
    const std::string Plain = testing::RandomBytes(3000, 11);
    const std::string Name = Decrypting ? "plain.qnm" : "plain";
    const std::string Before =
        Decrypting ? testing::ReferenceEncryptedFile(NewFileKey, Plain) : Plain;
    WriteBytes(Folder / Name, Before);

    // Forked so that the signal ends only the child; the parent checks the outcome.
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      FileSystemCalls Calls = SystemCalls();
      WithoutUnnamedFiles(Calls);
      auto Writes = std::make_shared<int>(0);
      Calls.Write = [Writes, Signal](int Fd, const void* Buffer, size_t Count) {
        // The third write sends the signal before it runs, while the temporary file exists and is
        // partly written.
        if (++*Writes == 3) kill(getpid(), Signal);
        return SystemCalls().Write(Fd, Buffer, Count);
      };
      const CommandResult Result = Decrypting
                                       ? DecryptFileWith(Folder / Name, NewFileKey, {}, Calls, 256)
                                       : EncryptFileWith(Folder / Name, NewFileKey, {}, Calls, 256);
      // Reached only if the signal did not end the child, and then the parent's check fails. _exit
      // skips the test framework's teardown in the child.
      _exit(Result.Succeeded() ? 0 : 1);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    // The child must die by that same signal, so the handlers have to end the program by the
    // signal and not by an exit code.
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == Signal)
        << "status " << Status << (Decrypting ? " decrypting" : " encrypting");
    // The temporary file is gone and the original is untouched.
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{Name});
    EXPECT_EQ(ReadBytes(Folder / Name), Before);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringFallback, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& Info) {
                           return Info.param == SIGINT    ? std::string("Interrupt")
                                  : Info.param == SIGTERM ? std::string("Terminate")
                                                          : std::string("HangUp");
                         });

// Root works on another user's file: the result keeps its owner and group.
TEST(NewFile, KeepsTheOwnerAndGroupOfAnotherUsersFile) {
  // Only root may give a file to another user; the ids need not belong to existing users.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  for (const bool Fallback : {false, true}) {
    TempFolder Folder;
    WriteBytes(Folder / "theirs", "another user's contents");
    ASSERT_EQ(chown((Folder / "theirs").c_str(), 4321, 8765), 0);
    FileSystemCalls Calls = SystemCalls();
    // The second run takes away unnamed files, so both the unnamed file and the temporary name are
    // checked.
    if (Fallback) WithoutUnnamedFiles(Calls);

    ASSERT_TRUE(EncryptFileWith(Folder / "theirs", NewFileKey, {}, Calls).Succeeded());
    struct stat Status {};
    ASSERT_EQ(lstat((Folder / "theirs.qnm").c_str(), &Status), 0);
    EXPECT_EQ(Status.st_uid, 4321u) << "fallback " << Fallback;
    EXPECT_EQ(Status.st_gid, 8765u) << "fallback " << Fallback;

    // The same calls are used for the decrypt, which must keep the owner and group too.
    ASSERT_TRUE(DecryptFileWith(Folder / "theirs.qnm", NewFileKey, {}, Calls).Succeeded());
    ASSERT_EQ(lstat((Folder / "theirs").c_str(), &Status), 0);
    EXPECT_EQ(Status.st_uid, 4321u);
    EXPECT_EQ(Status.st_gid, 8765u);
  }
}

TEST(NewFile, ReportsAnOwnerThatCannotBeGiven) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  TempFolder Folder;
  WriteBytes(Folder / "theirs", "another user's contents");
  ASSERT_EQ(chown((Folder / "theirs").c_str(), 4321, 8765), 0);
  FileSystemCalls Calls = SystemCalls();
  // EPERM is a caller who may not give the file away, which is no failure
  // (see OwnerAndGroupTest); an I/O error is one.
  Calls.FChown = [](int, uid_t, gid_t) {
    errno = EIO;
    return -1;
  };
  // The I/O error from FChown must fail the command.
  const CommandResult Result = EncryptFileWith(Folder / "theirs", NewFileKey, {}, Calls);
  EXPECT_EQ(Result.Status, CommandStatus::Failed);
  EXPECT_NE(Result.Message.find("owner and group"), std::string::npos) << Result.Message;
  EXPECT_NE(Result.Message.find(std::strerror(EIO)), std::string::npos) << Result.Message;
  // After the failure, the result has no name and the original is unchanged.
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"theirs"});
  EXPECT_EQ(ReadBytes(Folder / "theirs"), "another user's contents");
}

}  // namespace
}  // namespace quenmire
