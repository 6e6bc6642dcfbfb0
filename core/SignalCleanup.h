#pragma once
// Where a file system has no unnamed files, the new contents are written
// under a hidden temporary name. If SIGINT, SIGTERM or SIGHUP ends the
// program meanwhile, the handler installed here removes that name first, so
// no half-written file (after a Decrypt: plain contents) is left behind.

#include <signal.h>

#include <string>

namespace quenmire {

// Blocks SIGINT, SIGTERM and SIGHUP on this thread while it exists, so that
// a name can be made and armed, or used and disarmed, as one step.
class CleanupSignalsBlocked {
 public:
  CleanupSignalsBlocked();
  CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
  CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;
  ~CleanupSignalsBlocked();

 private:
  bool Blocked_ = false;
  sigset_t SavedMask_{};
};

// Installs the handlers: until DisarmSignalCleanup, one of the signals first
// removes Name from the folder FolderFd, then takes the action that was set
// before and raises the signal again. One name at a time; returns false when
// Name is too long to keep.
bool ArmSignalCleanup(int FolderFd, const std::string& Name);
// Puts the earlier actions back.
void DisarmSignalCleanup();

}  // namespace quenmire
