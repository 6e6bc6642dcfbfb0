#pragma once

#include "FileSystemCalls.h"

namespace quenmire {

// Closes a descriptor when it goes out of scope, ignoring the outcome: only
// for descriptors whose close cannot lose data (files read, folders).
class ScopedFd {
 public:
  ScopedFd(int Fd, const FileSystemCalls& Calls) : Fd_(Fd), Calls_(Calls) {}
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ~ScopedFd() {
    if (Fd_ >= 0) Calls_.Close(Fd_);
  }

 private:
  int Fd_;
  const FileSystemCalls& Calls_;
};

}  // namespace quenmire
