#include "ThreadStart.h"

#include <utility>

namespace {

ThreadStarter& CurrentStarter() {
  static ThreadStarter Starter;  // empty: the system's own
  return Starter;
}

}  // namespace

std::jthread StartSystemThread(std::function<void()> Work) {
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
