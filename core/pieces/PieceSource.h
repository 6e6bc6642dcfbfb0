#pragma once
// Where the pass over pieces takes its text from: a prefix held in memory
// (the key when encrypting, the bytes the key test read when decrypting),
// then a descriptor, either a file of known length or an input read to its
// end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/FileSystemCalls.h"

namespace quenmire {

enum class PassEnd {
  Done,
  ReadFailed,        // Error: the errno
  FileEnded,         // a file ended before its known length
  WriteFailed,       // Error: the errno
  FirstRefused,      // the check of the first piece refused it; Error: its code
  EndedInsideBlock,  // the text ended inside a block where whole blocks were due
};

// How a step of reading or writing ended: Done, or the reason and its errno.
struct DiskStep {
  PassEnd End = PassEnd::Done;
  int Error = 0;
};

class PieceSource {
 public:
  // Length: the text's length, where it is known in advance.
  PieceSource(std::span<const std::uint8_t> Prefix, int Fd, std::optional<std::uint64_t> Length,
              const FileSystemCalls& Calls);

  // Fills Piece with the next bytes of the text, all of it unless the text
  // ends first; Used is how many. A file of known length that ends early is
  // FileEnded.
  DiskStep Fill(std::span<std::uint8_t> Piece, std::size_t& Used);
  // Whether the whole text has been given.
  bool Ended() const { return Ended_; }
  std::optional<std::uint64_t> Length() const { return Length_; }

 private:
  std::span<const std::uint8_t> Prefix_;
  int Fd_;
  std::optional<std::uint64_t> Length_;
  std::uint64_t Given_ = 0;
  bool Ended_ = false;
  const FileSystemCalls& Calls_;
};

}  // namespace quenmire
