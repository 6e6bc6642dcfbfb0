#pragma once
// The one loop over pieces: a text from a source through the cipher into a
// sink, one piece at a time, for the file commands, the rekey and the stream
// commands alike.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "core/pieces/PieceSource.h"
#include "core/pieces/PiecewiseCipher.h"

namespace quenmire {

// Bytes read, ciphered and written at a time: memory stays bounded by a few
// of these whatever the length of the text.
inline constexpr std::size_t DefaultPieceLength = std::size_t{4} << 20;

// Takes what the cipher made of a piece, in order. Returns 0 or the errno of
// a failed write.
using PieceSink = std::function<int(std::span<const std::uint8_t>)>;

struct PassPlan {
  // Bytes of a piece (rounded down to whole blocks, one block at least).
  std::size_t PieceLength = DefaultPieceLength;
  // Bytes dropped from the start of the cipher's output (the key, when
  // decrypting).
  std::uint64_t Skip = 0;
  // Whether the disk work of one piece overlaps the cipher work of the next
  // (see CipherPieces); without, each piece is read, ciphered and given to
  // the sink before the next is read.
  bool Overlap = true;
  // Called with the first piece before any cipher work: 0 lets the pass go
  // on, any other value ends it as FirstRefused with that value as Error.
  std::function<int(std::span<const std::uint8_t>)> CheckFirst = nullptr;
  // Whether a text that does not end on a block boundary is refused
  // (EndedInsideBlock) rather than ciphered; the pieces before it still go
  // to the sink.
  bool WholeBlocks = false;
};

struct PassOutcome {
  PassEnd End = PassEnd::Done;
  int Error = 0;              // the errno of a failed read or write; CheckFirst's value
  std::uint64_t Written = 0;  // bytes given to the sink
};

// Runs Cipher over the text of Input into Output. While the cipher works on
// one piece on the calling thread, another thread gives the piece before it
// to the sink and reads the piece after it; the cipher's reports and any
// exception from them stay on the calling thread. Where that thread cannot
// be started, the calling thread does the disk work itself, after the
// cipher's. A text of one piece is done on the calling thread alone, in
// buffers no larger than it needs.
PassOutcome CipherPieces(PiecewiseCipher& Cipher, PieceSource& Input, const PieceSink& Output,
                         const PassPlan& Plan);

}  // namespace quenmire
