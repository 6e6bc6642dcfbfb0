/*
 * Keeps one folder descriptor and name in static storage, so that a handler for SIGINT, SIGTERM
 * and SIGHUP can unlink that name before the signal's earlier action runs. ArmSignalCleanup stores
 * the name, sets Armed and installs the handler, saving each earlier action in Previous;
 * DisarmSignalCleanup and the handler itself put those actions back. CleanupSignalsBlocked blocks
 * the same three signals, so arming or disarming and the file step around it happen with no
 * handler run in between.
 */
#include "SignalCleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <iterator>

namespace quenmire {

namespace {

constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t CleanupSignalCount = std::size(CleanupSignals);

// Set before the handlers are installed and read only by them.
volatile sig_atomic_t Armed = 0;
int CleanupFolder = -1;
char CleanupName[256] = {};
struct sigaction Previous[CleanupSignalCount] {};

sigset_t CleanupSet() {
  sigset_t Set;
  sigemptyset(&Set);
  for (const int Signal : CleanupSignals) sigaddset(&Set, Signal);
  return Set;
}

// Only async-signal-safe calls: unlinkat, sigaction, raise.
void RemoveNameAndRaise(int Signal) {
  if (Armed) {
    unlinkat(CleanupFolder, CleanupName, 0);
    Armed = 0;
  }
  for (std::size_t Index = 0; Index < CleanupSignalCount; ++Index) {
    sigaction(CleanupSignals[Index], &Previous[Index], nullptr);
  }
  // Blocked until this handler returns; then the earlier action runs.
  raise(Signal);
}

}  // namespace

CleanupSignalsBlocked::CleanupSignalsBlocked() {
  const sigset_t Set = CleanupSet();
  Blocked_ = pthread_sigmask(SIG_BLOCK, &Set, &SavedMask_) == 0;
}

CleanupSignalsBlocked::~CleanupSignalsBlocked() {
  if (Blocked_) pthread_sigmask(SIG_SETMASK, &SavedMask_, nullptr);
}

bool ArmSignalCleanup(int FolderFd, const std::string& Name) {
  // The name and its terminating NUL must fit the 256-byte buffer, so a name may have at most 255
  // bytes.
  if (Name.size() >= sizeof CleanupName) return false;
  std::memcpy(CleanupName, Name.c_str(), Name.size() + 1);
  CleanupFolder = FolderFd;
  Armed = 1;
  for (std::size_t Index = 0; Index < CleanupSignalCount; ++Index) {
    struct sigaction Action {};
    Action.sa_handler = RemoveNameAndRaise;
    // All three signals stay blocked while the handler runs.
    Action.sa_mask = CleanupSet();
    sigaction(CleanupSignals[Index], &Action, &Previous[Index]);
  }
  return true;
}

void DisarmSignalCleanup() {
  if (!Armed) return;
  Armed = 0;
  for (std::size_t Index = 0; Index < CleanupSignalCount; ++Index) {
    sigaction(CleanupSignals[Index], &Previous[Index], nullptr);
  }
}

}  // namespace quenmire
