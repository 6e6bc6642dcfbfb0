#pragma once
// The one place where the engine and the file commands start the threads
// they work on. A thread is a help, never a need: when the system has none
// to give (a process limit, EAGAIN), StartThread throws std::system_error as
// std::thread does, and the caller does the work on the threads it has,
// the calling thread at least.

#include <functional>
#include <thread>

// Starts a thread that runs Work. Throws std::system_error when no thread
// can be started.
std::jthread StartThread(std::function<void()> Work);

// What StartThread calls. Tests put another one in place (one that fails on
// a chosen start) for as long as an object of ThreadStarterInPlace lives.
using ThreadStarter = std::function<std::jthread(std::function<void()> Work)>;

// The system's own: a new std::jthread.
std::jthread StartSystemThread(std::function<void()> Work);

class ThreadStarterInPlace {
 public:
  explicit ThreadStarterInPlace(ThreadStarter Starter);
  ~ThreadStarterInPlace();
  ThreadStarterInPlace(const ThreadStarterInPlace&) = delete;
  ThreadStarterInPlace& operator=(const ThreadStarterInPlace&) = delete;

 private:
  ThreadStarter Previous_;
};
