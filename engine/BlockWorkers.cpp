// Blocks on several threads: Workers threads compute tasks of TaskBlocks
// blocks in any order. The calling thread is one of them, on this object's
// own matrix; the others each have their own copy of the engine (their own
// bit matrix, the same round keys and kernel). Between its own tasks, and
// when no task is left, the calling thread reports the finished tasks in
// order, so every report, display update and DoEvents happens on it, in block
// order, one per block. It computes rather than waits so that the machine
// runs exactly Workers threads and the calling thread is not woken for every
// task.
//
// A thread is started only for a whole task's worth of blocks beyond the
// calling thread's: for fewer, starting it costs more than it would save.
// When a thread cannot be started, its tasks fall to the threads that did
// start (at least the calling thread): the same bytes and reports, later.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/ThreadStart.h"
#include "engine/clsSerpent.h"

namespace {

// Asked once: the system reads it from a file, and a run over many files
// would otherwise ask for every file.
unsigned Cores() {
  static const unsigned Count = std::max(1u, std::thread::hardware_concurrency());
  return Count;
}

}  // namespace

void clsSerpent::SetWorkers(unsigned Count) {
  Workers = Count != 0 ? Count : Cores();
}

void clsSerpent::RunBlocksOnWorkers(std::span<const std::uint8_t> Input,
                                    std::span<std::uint8_t> Output, std::size_t Blocks) {
  const std::size_t Tasks = (Blocks + TaskBlocks - 1) / TaskBlocks;
  const auto BlocksOf = [Blocks](std::size_t Task) {
    return std::min(TaskBlocks, Blocks - Task * TaskBlocks);
  };
  const Block128 Carry = Stream.CarryBlock;
  const bool Decrypting = Stream.Decrypting;

  // The copies wipe their round keys when they go, after the threads ended.
  const std::size_t WholeTasks = Blocks / TaskBlocks;
  const std::size_t Helpers =
      WholeTasks > 1 ? std::min<std::size_t>(Workers - 1, WholeTasks - 1) : 0;
  std::vector<std::unique_ptr<clsSerpent>> Units;
  Units.reserve(Helpers);

  std::mutex Lock;
  std::condition_variable TaskDone;
  std::vector<char> Done(Tasks, 0);  // guarded by Lock
  std::exception_ptr Failure;        // guarded by Lock
  std::atomic<std::size_t> NextTask = 0;
  std::atomic<bool> Stop = false;
  const auto Work = [&](clsSerpent* Unit) {
    for (;;) {
      const std::size_t Task = NextTask.fetch_add(1);
      if (Stop.load() || Task >= Tasks) return;
      try {
        Unit->ComputeBlocks(Input, Output, Task * TaskBlocks, BlocksOf(Task), Carry, Decrypting);
      } catch (...) {
        const std::lock_guard Guard(Lock);
        Failure = std::current_exception();
        Stop = true;
        TaskDone.notify_all();
        return;
      }
      {
        const std::lock_guard Guard(Lock);
        Done[Task] = 1;
      }
      TaskDone.notify_all();
    }
  };

  std::vector<std::jthread> Threads;  // joined when the scope ends, also by an exception
  Threads.reserve(Helpers);
  struct StopOnExit {
    std::atomic<bool>& Flag;
    ~StopOnExit() { Flag = true; }
  } const StopFirst{Stop};  // declared after Threads: stops the workers before they are joined
  for (std::size_t w = 0; w < Helpers; ++w) {
    auto Unit = std::make_unique<clsSerpent>();
    Unit->Kernel = Kernel;
    std::copy(std::begin(SubkeyTable), std::end(SubkeyTable), std::begin(Unit->SubkeyTable));
    clsSerpent* const Copy = Unit.get();
    Units.push_back(std::move(Unit));
    try {
      Threads.push_back(StartThread([&Work, Copy] { Work(Copy); }));
    } catch (const std::system_error&) {
      // No thread to be had now: the threads that run share the tasks.
      Units.pop_back();
      break;
    }
  }

  std::size_t Reported = 0;  // tasks reported so far
  // Reports the finished tasks that come next in order.
  const auto ReportFinished = [&] {
    for (;;) {
      {
        const std::lock_guard Guard(Lock);
        if (Failure != nullptr) std::rethrow_exception(Failure);
        if (Reported == Tasks || Done[Reported] == 0) return;
      }
      ReportBlocks(Reported * TaskBlocks, BlocksOf(Reported));
      ++Reported;
    }
  };
  for (;;) {
    ReportFinished();
    if (Reported == Tasks) break;
    if (const std::size_t Task = NextTask.fetch_add(1); Task < Tasks) {
      ComputeBlocks(Input, Output, Task * TaskBlocks, BlocksOf(Task), Carry, Decrypting);
      const std::lock_guard Guard(Lock);
      Done[Task] = 1;
    } else {
      // Every task is taken: wait for the next one to report.
      std::unique_lock Guard(Lock);
      TaskDone.wait(Guard, [&] { return Done[Reported] != 0 || Failure != nullptr; });
    }
  }
}
