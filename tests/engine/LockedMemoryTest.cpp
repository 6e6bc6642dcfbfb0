// Key memory is locked page by page with a count per page: a page stays
// locked while any lock on it lives, whoever took it first. The figures are
// the kernel's own (VmLck of this process).

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "engine/LockedMemory.h"
#include "engine/clsSerpent.h"
#include "tests/support/ProcessReach.h"

namespace {

long LockedKiB() {
  std::ifstream Status("/proc/self/status");
  std::string Word;
  while (Status >> Word) {
    if (Word == "VmLck:") {
      long Value = -1;
      Status >> Value;
      return Value;
    }
  }
  return -1;
}

const long PageKiB = sysconf(_SC_PAGESIZE) / 1024;

constexpr const char* NoKernelLocks =
    "AddressSanitizer answers mlock without locking: there is nothing to see";

// Fresh pages of their own, that nothing else in the process locks.
struct Pages {
  explicit Pages(std::size_t Count) : Size(Count * static_cast<std::size_t>(PageKiB) * 1024) {
    Memory = static_cast<char*>(
        mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  ~Pages() { munmap(Memory, Size); }
  char* Memory;
  std::size_t Size;
};

TEST(LockedMemory, APageStaysLockedWhileAnyLockOnItLives) {
  if (!quenmire::testing::LocksReachTheKernel) GTEST_SKIP() << NoKernelLocks;
  const Pages Two(2);
  ASSERT_NE(Two.Memory, MAP_FAILED);
  const long Before = LockedKiB();
  auto First = std::make_unique<MemoryLock>(Two.Memory + 100, 50);
  EXPECT_TRUE(First->Locked());
  EXPECT_EQ(LockedKiB(), Before + PageKiB);
  // Across the boundary: the first page again, and the second.
  auto Second = std::make_unique<MemoryLock>(Two.Memory + PageKiB * 1024 - 8, 16);
  EXPECT_EQ(LockedKiB(), Before + 2 * PageKiB);
  First.reset();
  EXPECT_EQ(LockedKiB(), Before + 2 * PageKiB) << "the second lock lost its first page";
  MemoryLock Moved = std::move(*Second);
  Second.reset();
  EXPECT_EQ(LockedKiB(), Before + 2 * PageKiB) << "a moved lock let go";
  Moved = MemoryLock();
  EXPECT_EQ(LockedKiB(), Before);
}

// Adds the pages that [Start, Start + Length) touches to Pages.
void AddPages(std::set<std::uintptr_t>& Pages, const void* Start, std::size_t Length) {
  const std::uintptr_t PageBytes = PageKiB * 1024;
  const auto First = reinterpret_cast<std::uintptr_t>(Start) / PageBytes;
  const auto Last = (reinterpret_cast<std::uintptr_t>(Start) + Length - 1) / PageBytes;
  for (std::uintptr_t Page = First; Page <= Last; ++Page) Pages.insert(Page);
}

// Each object's pages are locked while it lives. Two of them may share a page
// (where the allocator puts them is its own affair), so the expected figure
// counts the distinct pages they touch.
TEST(LockedMemory, KeyStorageIsLockedWhileItLives) {
  if (!quenmire::testing::LocksReachTheKernel) GTEST_SKIP() << NoKernelLocks;
  const long Before = LockedKiB();
  {
    std::set<std::uintptr_t> Pages;
    LockedText Text(32);
    EXPECT_TRUE(Text.Locked());
    Text->assign("a key of twenty-nine characters");
    AddPages(Pages, Text->data(), Text->capacity());
    EXPECT_GE(LockedKiB(), Before + PageKiB * static_cast<long>(Pages.size()));
    std::vector<char, LockedAllocator<char>> Bytes(10000, 'k');
    AddPages(Pages, Bytes.data(), Bytes.size());
    EXPECT_GE(LockedKiB(), Before + PageKiB * static_cast<long>(Pages.size()));
    // The engine on pages of its own, so that its lock shows whatever else
    // is locked.
    const std::size_t PageBytes = PageKiB * 1024;
    const std::size_t EngineBytes = (sizeof(clsSerpent) + PageBytes - 1) / PageBytes * PageBytes;
    void* EngineMemory = std::aligned_alloc(PageBytes, EngineBytes);
    ASSERT_NE(EngineMemory, nullptr);
    auto* Engine = new (EngineMemory) clsSerpent();
    AddPages(Pages, Engine, sizeof(clsSerpent));
    EXPECT_GE(LockedKiB(), Before + PageKiB * static_cast<long>(Pages.size()));
    Engine->~clsSerpent();
    std::free(EngineMemory);
  }
  EXPECT_EQ(LockedKiB(), Before);
}

// Without room to lock (RLIMIT_MEMLOCK 0, no capability to pass it), a lock
// is refused and the memory works all the same.
TEST(LockedMemory, ARefusedLockLeavesTheMemoryUsable) {
  if (!quenmire::testing::LocksReachTheKernel) GTEST_SKIP() << NoKernelLocks;
  const pid_t Child = fork();
  if (Child == 0) {
    const rlimit None{0, 0};
    setrlimit(RLIMIT_MEMLOCK, &None);
    prctl(PR_CAPBSET_DROP, CAP_IPC_LOCK, 0, 0, 0);
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Data[2]{};
    syscall(SYS_capset, &Header, Data);
    LockedText Text(32);
    Text->assign("still a key");
    std::vector<char, LockedAllocator<char>> Bytes(5000, 'k');
    const bool Works = *Text == "still a key" && Bytes[4999] == 'k';
    _exit(!Text.Locked() && LockedKiB() == 0 && Works ? 0 : 1);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
}

}  // namespace
