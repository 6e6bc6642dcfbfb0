// Under a real limit on the number of processes (RLIMIT_NPROC) the system
// gives no thread at all: the commands then run on the calling thread alone,
// succeed and give the same bytes. Each command runs in a child process,
// because the limit cannot be lifted once it is set. Root is not bound by
// the limit, so as root the child first becomes the user "nobody", in a
// folder that user owns.

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// How a child ended, besides 0 for a command that succeeded.
constexpr int CommandFailed = 1;
constexpr int NoLimitHere = 2;
constexpr int CommandThrew = 3;

// The user a root process becomes so that the limit binds it.
struct OrdinaryUser {
  uid_t User = 0;
  gid_t Group = 0;
};

// Runs Command in a child process that no thread can be started in;
// returns its exit status, or -1 when it did not exit.
int RunWithoutThreads(const std::function<bool()>& Command, const OrdinaryUser& As) {
  const pid_t Child = fork();
  if (Child < 0) return -1;
  if (Child == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(As.Group) != 0 || setuid(As.User) != 0))
      _exit(NoLimitHere);
    const rlimit One{1, 1};
    if (setrlimit(RLIMIT_NPROC, &One) != 0) _exit(NoLimitHere);
    try {
      std::thread([] {}).join();
      _exit(NoLimitHere);  // the limit does not bind this process
    } catch (const std::system_error&) {
    }
    // Nothing may leave the child but through _exit: not an exception into
    // the test framework's hands, which would go on running tests here.
    try {
      _exit(Command() ? 0 : CommandFailed);
    } catch (...) {
      _exit(CommandThrew);
    }
  }
  int Status = 0;
  if (waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status)) return -1;
  return WEXITSTATUS(Status);
}

TEST(ThreadLimit, CommandsSucceedWhenNoThreadCanStart) {
  TempFolder Folder;
  const std::string Key = "no threads";
  // Pieces of 64 KiB, each enough for several workers, and a disk thread per piece.
  const std::size_t Chunk = 65536;
  const std::string Plain = testing::RandomBytes(200000, 21);
  WriteBytes(Folder / "f", Plain);
  OrdinaryUser As;
  if (geteuid() == 0) {
    const passwd* Nobody = getpwnam("nobody");
    if (Nobody == nullptr) GTEST_SKIP() << "running as root, and there is no user nobody";
    As = {Nobody->pw_uid, Nobody->pw_gid};
    ASSERT_EQ(chown(Folder.Path().c_str(), As.User, As.Group), 0);
    ASSERT_EQ(chown((Folder / "f").c_str(), As.User, As.Group), 0);
  }
  CommandHooks Hooks;
  Hooks.Workers = 4;

  const int Encrypted = RunWithoutThreads(
      [&] { return EncryptFileWith(Folder / "f", Key, Hooks, SystemCalls(), Chunk).Succeeded(); },
      As);
  if (Encrypted == NoLimitHere) GTEST_SKIP() << "a process limit cannot be put in force here";
  ASSERT_EQ(Encrypted, 0);
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"f.qnm"});
  EXPECT_EQ(ReadBytes(Folder / "f.qnm"), testing::ReferenceEncryptedFile(Key, Plain));

  const int Decrypted = RunWithoutThreads(
      [&] {
        return DecryptFileWith(Folder / "f.qnm", Key, Hooks, SystemCalls(), Chunk).Succeeded();
      },
      As);
  ASSERT_EQ(Decrypted, 0);
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"f"});
  EXPECT_EQ(ReadBytes(Folder / "f"), Plain);
}

}  // namespace
}  // namespace quenmire
