#pragma once
// How the engine lays a text out in blocks: whole 16-byte blocks, the last
// one filled up with zero bytes, one block at least.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t SerpentBlockLength = 16;

// The length of the encrypted form of a text of TextLength bytes.
constexpr std::uint64_t PaddedLength(std::uint64_t TextLength) {
  return TextLength == 0 ? SerpentBlockLength
                         : ((TextLength - 1) / SerpentBlockLength + 1) * SerpentBlockLength;
}
