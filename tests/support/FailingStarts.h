#pragma once
// A thread starter for tests: starts threads as the system does, but fails
// the FailAt-th start (and, with Lasting, every start after it) the way the
// system does when it has no thread to give.

#include <cerrno>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/ThreadStart.h"

namespace quenmire::testing {

struct FailingStarts {
  int FailAt = 0;  // 0: none fails
  bool Lasting = false;
  int Attempts = 0;
  int Started = 0;

  // Put in place with ThreadStarterInPlace; this object must outlive it.
  ThreadStarter Starter() {
    return [this](std::function<void()> Work) {
      ++Attempts;
      if (Attempts == FailAt || (Lasting && FailAt != 0 && Attempts > FailAt))
        throw std::system_error(EAGAIN, std::generic_category());
      ++Started;
      return StartSystemThread(std::move(Work));
    };
  }
};

}  // namespace quenmire::testing
