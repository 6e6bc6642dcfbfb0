#pragma once
// The contents of a file through the cipher into the new file, one piece at
// a time, with the disk work of one piece overlapping the cipher work of the
// next.

#include <cstddef>
#include <cstdint>
#include <span>

#include "PiecewiseCipher.h"
#include "FileSystemCalls.h"
#include "PlainLength.h"

namespace quenmire {

// Reads Count bytes. Returns 0, the errno of a failed read, or -1 when the
// file ends early.
int ReadExactly(int Fd, std::uint8_t* Bytes, std::size_t Count, const FileSystemCalls& Calls);

// Returns 0, or the errno of the failed write.
int WriteAll(int Fd, const std::uint8_t* Bytes, std::size_t Count, const FileSystemCalls& Calls);

// What the cipher reads: Prefix (the key when encrypting, the bytes the probe
// read when decrypting), then the rest of the file.
struct Source {
  std::span<const std::uint8_t> Prefix;
  std::uint64_t FileLeft = 0;
};

enum class PassEnd { Done, ReadFailed, FileEnded, WriteFailed };

// Runs the cipher over Input into the new file, one piece of Capacity bytes
// at a time (a multiple of 16); drops the first Skip bytes of its output
// (the key, when decrypting) and tells Tail what it writes, in order. While
// the cipher works on one piece on the calling thread, another thread writes
// the piece before it and reads the piece after it; the cipher's reports and
// any exception from them stay on the calling thread. Where that thread
// cannot be started, the calling thread does the disk work itself, after
// the cipher's. A text of one piece is done on the calling thread alone, in
// buffers no larger than it needs. Error is the errno of a failed read or
// write.
PassEnd CipherPieces(PiecewiseCipher& Cipher, Source Input, int FileFd, int NewFd,
                       std::size_t Capacity, std::uint64_t Skip, const FileSystemCalls& Calls,
                       std::uint64_t& Written, DecryptedTail& Tail, int& Error);

}  // namespace quenmire
