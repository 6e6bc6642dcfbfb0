// Blocks on several threads: workers compute tasks of TaskBlocks blocks in
// any order, each on its own copy of the engine (its own bit matrix, the
// same round keys and kernel); the calling thread waits for the tasks in
// order and reports their blocks, so every report, display update and
// DoEvents happens on it, in block order, one per block.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "clsSerpent.h"

void clsSerpent::SetWorkers(unsigned Count) {
  Workers = Count != 0 ? Count : std::max(1u, std::thread::hardware_concurrency());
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
  std::vector<std::unique_ptr<clsSerpent>> Units;
  for (std::size_t w = 0; w < std::min<std::size_t>(Workers, Tasks); ++w) {
    auto Unit = std::make_unique<clsSerpent>();
    Unit->Kernel = Kernel;
    std::copy(std::begin(SubkeyTable), std::end(SubkeyTable), std::begin(Unit->SubkeyTable));
    Units.push_back(std::move(Unit));
  }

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
  struct StopOnExit {
    std::atomic<bool>& Flag;
    ~StopOnExit() { Flag = true; }
  } const StopFirst{Stop};  // declared after Threads: stops the workers before they are joined
  for (const auto& Unit : Units) Threads.emplace_back(Work, Unit.get());
  for (std::size_t Task = 0; Task < Tasks; ++Task) {
    {
      std::unique_lock Guard(Lock);
      TaskDone.wait(Guard, [&] { return Done[Task] != 0 || Failure != nullptr; });
      if (Failure != nullptr) std::rethrow_exception(Failure);
    }
    ReportBlocks(Task * TaskBlocks, BlocksOf(Task));
  }
}
