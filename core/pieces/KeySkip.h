#pragma once
// A decrypted text begins with the key it was encrypted under: the key's
// bytes are dropped from the first pieces that come out, whatever their size.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quenmire {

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
