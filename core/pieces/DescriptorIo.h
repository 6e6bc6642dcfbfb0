#pragma once
// Reading and writing whole runs of bytes through the system-call seam,
// retrying interrupted and partial calls.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/FileSystemCalls.h"

namespace quenmire {

struct ReadOutcome {
  std::size_t Got = 0;  // bytes read
  int Error = 0;        // 0, or the errno of the failed read
};

// Reads until Bytes is full or the input ends.
ReadOutcome ReadUpTo(int Fd, std::span<std::uint8_t> Bytes, const FileSystemCalls& Calls);

// Reads exactly Count bytes. Returns 0, the errno of a failed read, or -1
// when the input ends early.
int ReadExactly(int Fd, std::uint8_t* Bytes, std::size_t Count, const FileSystemCalls& Calls);

// Returns 0, or the errno of the failed write (EIO for a write that takes
// nothing).
int WriteAll(int Fd, std::span<const std::uint8_t> Bytes, const FileSystemCalls& Calls);

}  // namespace quenmire
