// A running quenmire-cli keeps its key to itself: no core file when it
// crashes, no debugger or memory read from another process of the same
// user, its key memory locked; and where the lock is refused, it works the
// same.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tests/support/NettleReference.h"
#include "tests/support/ProcessReach.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::CoreFileInWorkingFolder;
using testing::FolderNames;
using testing::KillAndWait;
using testing::ReachAsSameUser;
using testing::StartProgram;
using testing::TempFolder;

constexpr const char* CliProtectionKey = "tq8vz3mwkdp4";
// More than one piece of the stream filter (4 MiB): once all of it is taken
// in, the first piece has been encrypted and the program waits for more.
constexpr std::size_t Fed = std::size_t{5} << 20;

// Names in Folder that a core file of the pattern could have.
std::vector<std::string> CoreFiles(const std::string& Folder, const std::string& Pattern) {
  const std::string Prefix = Pattern.substr(0, Pattern.find('%'));
  std::vector<std::string> Found;
  for (const std::string& Name : FolderNames(Folder)) {
    if (Name.rfind(Prefix, 0) == 0) Found.push_back(Name);
  }
  return Found;
}

bool FeedAll(int Fd, std::size_t Count) {
  const std::string Block(64 * 1024, 'p');
  for (std::size_t Sent = 0; Sent < Count;) {
    const ssize_t Wrote = write(Fd, Block.data(), std::min(Block.size(), Count - Sent));
    if (Wrote <= 0) return false;
    Sent += static_cast<std::size_t>(Wrote);
  }
  return true;
}

// Encrypt as a filter, stopped in the middle: the key read, a piece done,
// the program waiting for the rest of its input.
TEST(CliProtection, RunningCommandIsOutOfReachAndLeavesNoCore) {
  TempFolder Folder;
  testing::WriteBytes(Folder / "k", std::string(CliProtectionKey) + "\n");
  const testing::Started Cli =
      StartProgram({QUENMIRE_CLI_PATH, "encrypt", "--key-file", "k", "-"}, Folder.Path());
  ASSERT_GT(Cli.Pid, 0);
  ASSERT_TRUE(FeedAll(Cli.Input, Fed));

  EXPECT_EQ(testing::CoreLimits(Cli.Pid), "0 0");
  const testing::Reach Got = ReachAsSameUser(Cli.Pid);
  EXPECT_EQ(Got.Attach, EPERM) << "a process of the same user attached a debugger";
  EXPECT_NE(Got.Memory, 0) << "a process of the same user read the program's memory";
  const long Locked = testing::LockedKiB(Cli.Pid);
  rlimit Limit{};
  getrlimit(RLIMIT_MEMLOCK, &Limit);
  if (Limit.rlim_cur >= 1024 * 1024 && testing::LocksReachTheKernel) {
    EXPECT_GT(Locked, 0) << "nothing locked, with a lock limit of " << Limit.rlim_cur;
  }
  std::cout << "quenmire-cli while it runs: VmLck " << Locked << " kB (lock limit "
            << Limit.rlim_cur / 1024 << " kB), core limit " << testing::CoreLimits(Cli.Pid)
            << ", same-user attach: " << strerrorname_np(Got.Attach)
            << ", /proc/PID/mem: " << strerrorname_np(Got.Memory) << "\n";

  const int Status = KillAndWait(Cli.Pid, SIGSEGV);
  close(Cli.Input);
  ASSERT_TRUE(WIFSIGNALED(Status));
  EXPECT_EQ(WTERMSIG(Status), SIGSEGV);
  EXPECT_FALSE(WCOREDUMP(Status)) << "the kernel dumped the program's core";
  const std::string Pattern = CoreFileInWorkingFolder();
  if (Pattern.empty()) {
    std::cout << "core_pattern leads out of the working folder: the core file is checked "
                 "through the wait status and /proc/PID/limits only\n";
  } else {
    EXPECT_EQ(CoreFiles(Folder.Path(), Pattern), std::vector<std::string>{})
        << "a core file holds the key";
  }
}

// The same checks, on a process that does not protect itself: they would see
// a program that did not (or the test's own set-up is at fault).
TEST(CliProtection, TheChecksSeeAnUnprotectedProcess) {
  TempFolder Folder;
  const testing::Started Sleeper = StartProgram({"/bin/sleep", "60"}, Folder.Path());
  ASSERT_GT(Sleeper.Pid, 0);
  // Started: its limits are those it runs with.
  for (int Try = 0; Try < 200 && testing::StatusField(Sleeper.Pid, "Name") != "sleep"; ++Try)
    usleep(10000);
  EXPECT_EQ(testing::CoreLimits(Sleeper.Pid), "unlimited unlimited");
  const testing::Reach Got = ReachAsSameUser(Sleeper.Pid);
  EXPECT_EQ(Got.Attach, 0) << strerrorname_np(Got.Attach);
  EXPECT_EQ(Got.Memory, 0) << strerrorname_np(Got.Memory);
  const int Status = KillAndWait(Sleeper.Pid, SIGSEGV);
  close(Sleeper.Input);
  const std::string Pattern = CoreFileInWorkingFolder();
  if (Pattern.empty()) GTEST_SKIP() << "core_pattern leads out of the working folder";
  EXPECT_TRUE(WCOREDUMP(Status));
  EXPECT_EQ(CoreFiles(Folder.Path(), Pattern).size(), 1u);
}

// With no memory to lock (RLIMIT_MEMLOCK 0, no capability), every lock is
// refused: the command goes on and makes the same file.
TEST(CliProtection, RefusedLocksChangeNothing) {
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(300000, 31);
  testing::WriteBytes(Folder / "plain.bin", Plain);
  // A key that holds, so that the program has no warning to write.
  const std::string Strong = "tq8vz3mwkdp47";
  testing::WriteBytes(Folder / "k", Strong + "\n");
  const pid_t Child = fork();
  if (Child == 0) {
    const rlimit None{0, 0};
    setrlimit(RLIMIT_MEMLOCK, &None);
    testing::DropAllCapabilities();
    if (chdir(Folder.Path().c_str()) != 0) _exit(126);
    execl(QUENMIRE_CLI_PATH, QUENMIRE_CLI_PATH, "encrypt", "-q", "--key-file", "k", "plain.bin",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  EXPECT_EQ(testing::ReadBytes(Folder / "plain.bin.qnm"),
            testing::ReferenceEncryptedFile(Strong, Plain));
}

}  // namespace
}  // namespace quenmire
