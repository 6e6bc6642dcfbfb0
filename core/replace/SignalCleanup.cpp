#include "core/replace/SignalCleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <iterator>

namespace quenmire {

namespace {

constexpr std::size_t CleanupSignalCount = std::size(StopSignals);

// Set before the handlers are installed and read only by them.
volatile sig_atomic_t Armed = 0;
int CleanupFolder = -1;
// The temporary's descriptor while the command holds it open, else -1.
volatile sig_atomic_t CleanupFd = -1;
char CleanupName[256] = {};
struct sigaction Previous[CleanupSignalCount] {};
// Whether the handler was installed for the signal (not for an ignored one).
bool Installed[CleanupSignalCount] = {};

void RestorePreviousActions() {
  for (std::size_t Index = 0; Index < CleanupSignalCount; ++Index) {
    if (Installed[Index]) sigaction(StopSignals[Index], &Previous[Index], nullptr);
  }
}

// Only async-signal-safe calls: close, unlinkat, sigaction, raise.
void RemoveNameAndRaise(int Signal) {
  if (Armed) {
    // Closed first: a FUSE file system would keep a file that is still open
    // under a hidden name of its own (".fuse_hidden…") until the program ends.
    // A name that stays is a stale temporary, removed by the next command in
    // its folder; a handler has no one to tell.
    if (CleanupFd >= 0) static_cast<void>(close(CleanupFd));
    CleanupFd = -1;
    static_cast<void>(unlinkat(CleanupFolder, CleanupName, 0));
    Armed = 0;
  }
  RestorePreviousActions();
  // Blocked until this handler returns; then the earlier action runs.
  // raise fails only for a signal number that does not exist, and this one
  // was just delivered.
  static_cast<void>(raise(Signal));
}

}  // namespace

void BlockStopSignals() {
  const sigset_t Set = StopSignalSet();
  pthread_sigmask(SIG_BLOCK, &Set, nullptr);
}

void AcceptStopSignals() {
  const sigset_t Set = StopSignalSet();
  pthread_sigmask(SIG_UNBLOCK, &Set, nullptr);
}

bool ArmSignalCleanup(int FolderFd, const std::string& Name, int Fd) {
  if (Name.size() >= sizeof CleanupName) return false;
  std::memcpy(CleanupName, Name.c_str(), Name.size() + 1);
  CleanupFolder = FolderFd;
  CleanupFd = Fd;
  Armed = 1;
  for (std::size_t Index = 0; Index < CleanupSignalCount; ++Index) {
    Installed[Index] = false;
    if (sigaction(StopSignals[Index], nullptr, &Previous[Index]) != 0) continue;
    // Ignored since the program started (nohup, "&"): ending the command on
    // it would fail a command the user meant to run on.
    if (Previous[Index].sa_handler == SIG_IGN) continue;
    struct sigaction Action {};
    Action.sa_handler = RemoveNameAndRaise;
    Action.sa_mask = StopSignalSet();
    Installed[Index] = sigaction(StopSignals[Index], &Action, nullptr) == 0;
  }
  return true;
}

void SignalCleanupFileClosed() {
  CleanupFd = -1;
}

void DisarmSignalCleanup() {
  CleanupFd = -1;
  if (!Armed) return;
  Armed = 0;
  RestorePreviousActions();
}

}  // namespace quenmire
