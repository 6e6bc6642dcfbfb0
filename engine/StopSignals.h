#pragma once
// The signals by which a user or the system asks the program to end: Ctrl+C
// (SIGINT), Ctrl+\ (SIGQUIT), kill (SIGTERM) and a closed terminal (SIGHUP).
// The threads that the program starts for its work are started with these
// blocked, and keep them blocked: a signal sent to the whole process then
// reaches the thread that runs the command, whose handler first removes an
// unfinished file, and never a worker that would end the program without it.
// A signal sent to one worker alone stays pending there and ends nothing.

#include <pthread.h>
#include <signal.h>

#include <iterator>

inline constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

inline sigset_t StopSignalSet() {
  sigset_t Set;
  sigemptyset(&Set);
  for (const int Signal : StopSignals) sigaddset(&Set, Signal);
  return Set;
}

// Blocks the stop signals on this thread while it exists; a thread started
// meanwhile inherits them blocked for good.
class StopSignalsBlocked {
 public:
  StopSignalsBlocked() {
    const sigset_t Set = StopSignalSet();
    Blocked_ = pthread_sigmask(SIG_BLOCK, &Set, &SavedMask_) == 0;
  }
  StopSignalsBlocked(const StopSignalsBlocked&) = delete;
  StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;
  ~StopSignalsBlocked() {
    if (Blocked_) pthread_sigmask(SIG_SETMASK, &SavedMask_, nullptr);
  }

 private:
  bool Blocked_ = false;
  sigset_t SavedMask_{};
};
