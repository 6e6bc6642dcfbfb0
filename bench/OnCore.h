#pragma once
// One-thread cases measured on each core in turn. On a virtual machine the
// cores need not be equally fast (another guest may share the host core of
// one of them): on this project's machine one core ran the same work at
// 6.5 MB/s and the other at 7.8 MB/s, and which one an unpinned thread got
// decided the one-thread figure. The mean over the cores is the figure that
// the all-core cases compare with.

#include <sched.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

// Runs the calling thread (and the processes it starts) on Core alone until
// the object goes; Core -1 leaves the thread as it is.
class PinnedToCore {
 public:
  explicit PinnedToCore(int Core) {
    if (Core < 0) return;
    if (sched_getaffinity(0, sizeof Before_, &Before_) != 0)
      throw std::runtime_error("cannot read the thread's cores");
    cpu_set_t Only;
    CPU_ZERO(&Only);
    CPU_SET(Core, &Only);
    if (sched_setaffinity(0, sizeof Only, &Only) != 0)
      throw std::runtime_error("cannot run on core " + std::to_string(Core));
    Pinned_ = true;
  }
  ~PinnedToCore() {
    if (Pinned_) sched_setaffinity(0, sizeof Before_, &Before_);
  }
  PinnedToCore(const PinnedToCore&) = delete;
  PinnedToCore& operator=(const PinnedToCore&) = delete;

 private:
  cpu_set_t Before_{};
  bool Pinned_ = false;
};

// The label of a case pinned to Core.
inline std::string CoreLabel(int Core) {
  return "core " + std::to_string(Core);
}

// Adds the second argument, the core: one case per core of the machine.
inline void OnEachCore(benchmark::internal::Benchmark* B, std::int64_t Size) {
  const int Cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int Core = 0; Core < Cores; ++Core) B->Args({Size, Core});
}
