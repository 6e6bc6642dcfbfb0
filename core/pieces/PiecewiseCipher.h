#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "clsSerpent.h"

namespace quenmire {

// One pass of the engine over a text that arrives in pieces: the same bytes
// and the same progress reports as the whole text in one call would give.
// Every piece but the last is a whole number of blocks.
class PiecewiseCipher {
 public:
  PiecewiseCipher(clsSerpent& Engine, bool Decrypting, const std::string& Key,
               std::uint64_t TextLength);
  // Processes Input into Output (room for Input rounded up to whole blocks).
  // Returns the number of bytes written.
  std::size_t Process(std::span<const std::uint8_t> Input, std::span<std::uint8_t> Output);

  // The length of the encrypted form of a text of Length bytes.
  static std::uint64_t EncryptedLength(std::uint64_t Length);

 private:
  clsSerpent& Engine_;
};

}  // namespace quenmire
