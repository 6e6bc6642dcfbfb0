#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/clsSerpent.h"

namespace quenmire {

// The engine over a text that arrives in pieces. Every piece but the last is
// a whole number of blocks.
class PiecewiseCipher {
 public:
  // One pass over a text of TextLength bytes: the same bytes and the same
  // progress reports as the whole text in one call would give.
  PiecewiseCipher(clsSerpent& Engine, bool Decrypting, const std::string& Key,
                  std::uint64_t TextLength);
  // A text whose length is not known in advance: each piece is a text of
  // its own (the blocks do not depend on each other, so the bytes are the
  // same); an empty piece gives nothing.
  PiecewiseCipher(clsSerpent& Engine, bool Decrypting, const std::string& Key);

  // Processes Input into Output (room for Input rounded up to whole blocks).
  // Returns the number of bytes written. The engine's pass begins with the
  // first piece, so the engine may test the key before.
  std::size_t Process(std::span<const std::uint8_t> Input, std::span<std::uint8_t> Output);

 private:
  void Begin(std::uint64_t Length);

  clsSerpent& Engine_;
  const bool Decrypting_;
  const std::string& Key_;
  const std::optional<std::uint64_t> TextLength_;
  bool Begun_ = false;
};

}  // namespace quenmire
