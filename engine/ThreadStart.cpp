#include "engine/ThreadStart.h"

#include <utility>

#include "engine/StopSignals.h"

namespace {

ThreadStarter& CurrentStarter() {
  static ThreadStarter Starter;  // empty: the system's own
  return Starter;
}

}  // namespace

std::jthread StartSystemThread(std::function<void()> Work) {
  // A new thread takes its starter's signal mask: it starts with the stop
  // signals blocked, so that only the thread running a command takes them
  // (see StopSignals.h).
  const StopSignalsBlocked Blocked;
  return std::jthread(std::move(Work));
}

std::jthread StartThread(std::function<void()> Work) {
  const ThreadStarter& Starter = CurrentStarter();
  if (Starter) return Starter(std::move(Work));
  return StartSystemThread(std::move(Work));
}

ThreadStarterInPlace::ThreadStarterInPlace(ThreadStarter Starter)
    : Previous_(std::exchange(CurrentStarter(), std::move(Starter))) {}

ThreadStarterInPlace::~ThreadStarterInPlace() {
  CurrentStarter() = std::move(Previous_);
}
