#pragma once
// The layout of an encrypted (.qnm) file, the one place that states it:
//
//   file = Serpent(key text + contents + zero padding), block by block
//
// - the key text comes first: the key's bytes (one per character, at most
//   MaxKeyLength), so that a key can be tested on the first blocks alone
//   (ProbeLength) and a decryption drops them from its output (KeySkip);
// - the zero padding fills the last 16-byte block; the file is whole blocks,
//   one at least, and holds no length of its own (EncryptedFileLength). The
//   plain length may be kept beside it in an attribute (PlainLength.h).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/TextLayout.h"

namespace quenmire {

// The format's unit: the file is whole blocks of this many bytes.
inline constexpr std::size_t BlockLength = SerpentBlockLength;

// The longest key, in characters (one byte each once converted).
inline constexpr std::size_t MaxKeyLength = 32;

// The key test decrypts this much of an encrypted file: the key lies in its
// first 32 bytes.
inline constexpr std::size_t ProbeLength = 40;

// The length of the encrypted file made from a key of KeyLength bytes and
// contents of ContentsLength bytes: the key text and the contents, zero-padded
// to whole blocks.
constexpr std::uint64_t EncryptedFileLength(std::uint64_t KeyLength, std::uint64_t ContentsLength) {
  return PaddedLength(KeyLength + ContentsLength);
}

// A decrypted text begins with the key it was encrypted under: the key's
// bytes are dropped from the first pieces that come out, whatever their size.
class KeySkip {
 public:
  explicit KeySkip(std::uint64_t KeyLength) : Left_(KeyLength) {}

  // How many bytes at the start of the next piece, Produced bytes long, are
  // the key's; they are counted as dropped.
  std::size_t Drop(std::size_t Produced) {
    const auto Dropped = static_cast<std::size_t>(std::min<std::uint64_t>(Left_, Produced));
    Left_ -= Dropped;
    return Dropped;
  }

  // The next piece without the key's bytes.
  std::span<const std::uint8_t> After(std::span<const std::uint8_t> Piece) {
    return Piece.subspan(Drop(Piece.size()));
  }

 private:
  std::uint64_t Left_;
};

}  // namespace quenmire
