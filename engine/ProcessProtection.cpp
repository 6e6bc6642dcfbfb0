#include "engine/ProcessProtection.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/LockedMemory.h"

namespace {

// The stack below the start-up caller's frame that is locked: deeper than
// the frames of the commands reach from main (the window's event loop
// included), at most a quarter of the lock limit, so that the key buffers
// locked later still find room under a small limit.
constexpr std::size_t StackReach = std::size_t{256} * 1024;

std::size_t StackBytesToLock() {
  rlimit Limit{};
  if (getrlimit(RLIMIT_MEMLOCK, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY) return StackReach;
  return std::min<std::size_t>(StackReach, Limit.rlim_cur / 4);
}

// The frame of this function is StackReach bytes of the stack right below
// the caller's: it touches them (so that the stack has grown over them) and
// locks the top part, which stays locked while the program runs.
[[gnu::noinline]] bool LockStackTop() {
  char Reach[StackReach];
  explicit_bzero(Reach, sizeof Reach);
  const std::size_t Bytes = StackBytesToLock();
  if (Bytes == 0) return false;
  static MemoryLock Held(Reach + sizeof Reach - Bytes, Bytes);
  return Held.Locked();
}

}  // namespace

ProcessProtection ProtectProcess() {
  ProcessProtection Done;
  const rlimit NoCore{0, 0};
  Done.NoCoreFile = setrlimit(RLIMIT_CORE, &NoCore) == 0;
  Done.NotDumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
  Done.StackLocked = LockStackTop();
  return Done;
}
