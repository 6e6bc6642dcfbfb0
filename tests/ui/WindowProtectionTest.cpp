// The running window keeps its key to itself as quenmire-cli does: no core
// file when it crashes in the middle of Encrypt, no debugger or memory read
// from another process of the same user, its key memory locked. The program
// is the window driver, which starts exactly as quenmire does, types a key
// and presses Ctrl+E.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ProcessReach.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::TempFolder;

// What a descriptor of Pid open on a new file in Folder leads to ("" for
// none): not the original, not the folder.
std::string NewFileOf(pid_t Pid, const std::string& Folder) {
  const std::string Fds = "/proc/" + std::to_string(Pid) + "/fd";
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator(Fds, Error)) {
    const std::string Target = std::filesystem::read_symlink(Entry.path(), Error).string();
    if (Target.rfind(Folder + "/", 0) == 0 && Target != Folder + "/plain.bin") return Target;
  }
  return "";
}

// Large enough that Encrypt runs for a good while after it has begun.
constexpr std::size_t FileSize = std::size_t{32} << 20;

TEST(WindowProtection, RunningEncryptIsOutOfReachAndLeavesNoCore) {
  TempFolder Folder;
  testing::WriteBytes(Folder / "plain.bin", testing::RandomBytes(FileSize, 31));
  const testing::Started Window = testing::StartProgram(
      {WINDOW_DRIVER_PATH, "plain.bin"}, Folder.Path(), {"QT_QPA_PLATFORM=offscreen"});
  ASSERT_GT(Window.Pid, 0);
  // Encrypt has begun once the program holds its new file open (a file
  // without a name, or a hidden one), and has not ended while the original
  // is still there alone.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (NewFileOf(Window.Pid, Folder.Path()).empty() &&
         std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_NE(NewFileOf(Window.Pid, Folder.Path()), "") << "Encrypt did not begin";

  EXPECT_EQ(testing::CoreLimits(Window.Pid), "0 0");
  const testing::Reach Got = testing::ReachAsSameUser(Window.Pid);
  EXPECT_EQ(Got.Attach, EPERM) << "a process of the same user attached a debugger";
  EXPECT_NE(Got.Memory, 0) << "a process of the same user read the program's memory";
  const long Locked = testing::LockedKiB(Window.Pid);
  rlimit Limit{};
  getrlimit(RLIMIT_MEMLOCK, &Limit);
  if (Limit.rlim_cur >= 1024 * 1024 && testing::LocksReachTheKernel) {
    EXPECT_GT(Locked, 0);
  }
  std::cout << "the window during Encrypt: VmLck " << Locked << " kB (lock limit "
            << Limit.rlim_cur / 1024 << " kB), core limit " << testing::CoreLimits(Window.Pid)
            << ", same-user attach: " << strerrorname_np(Got.Attach)
            << ", /proc/PID/mem: " << strerrorname_np(Got.Memory) << "\n";

  const int Status = testing::KillAndWait(Window.Pid, SIGSEGV);
  close(Window.Input);
  ASSERT_TRUE(WIFSIGNALED(Status));
  EXPECT_EQ(WTERMSIG(Status), SIGSEGV);
  EXPECT_FALSE(WCOREDUMP(Status)) << "the kernel dumped the program's core";
  const std::string Pattern = testing::CoreFileInWorkingFolder();
  if (Pattern.empty()) {
    std::cout << "core_pattern leads out of the working folder: the core file is checked "
                 "through the wait status and /proc/PID/limits only\n";
    return;
  }
  const std::string Prefix = Pattern.substr(0, Pattern.find('%'));
  for (const std::string& Name : FolderNames(Folder.Path()))
    EXPECT_NE(Name.rfind(Prefix, 0), 0u) << "a core file holds the key: " << Name;
}

}  // namespace
}  // namespace quenmire
