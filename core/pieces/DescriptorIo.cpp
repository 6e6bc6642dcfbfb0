/*
 * Moves whole runs of bytes through the system-call seam, retrying a call interrupted by EINTR and
 * continuing a short call from where it stopped. ReadExactly builds on ReadUpTo, and WriteAll
 * stands alone.
 */
#include "core/pieces/DescriptorIo.h"

#include <cerrno>

namespace quenmire {

ReadOutcome ReadUpTo(int Fd, std::span<std::uint8_t> Bytes, const FileSystemCalls& Calls) {
  ReadOutcome Outcome;
  while (Outcome.Got < Bytes.size()) {
    const ssize_t Done = Calls.Read(Fd, Bytes.data() + Outcome.Got, Bytes.size() - Outcome.Got);
    if (Done < 0) {
      if (errno == EINTR) continue;
      Outcome.Error = errno;
      break;
    }
    // A read of 0 bytes is the end of the input, so Got stays short and Error stays 0.
    if (Done == 0) break;
    Outcome.Got += static_cast<std::size_t>(Done);
  }
  return Outcome;
}

int ReadExactly(int Fd, std::uint8_t* Bytes, std::size_t Count, const FileSystemCalls& Calls) {
  const ReadOutcome Outcome = ReadUpTo(Fd, {Bytes, Count}, Calls);
  if (Outcome.Error != 0) return Outcome.Error;
  // For example, if Count is 10 and the input ends after 6 bytes, Error is 0 and Got is 6, so the
  // result is -1.
  return Outcome.Got == Count ? 0 : -1;
}

int WriteAll(int Fd, std::span<const std::uint8_t> Bytes, const FileSystemCalls& Calls) {
  while (!Bytes.empty()) {
    const ssize_t Put = Calls.Write(Fd, Bytes.data(), Bytes.size());
    if (Put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that takes nothing would otherwise loop forever, so it is reported as EIO.
    if (Put == 0) return EIO;
    Bytes = Bytes.subspan(static_cast<std::size_t>(Put));
  }
  return 0;
}

}  // namespace quenmire
