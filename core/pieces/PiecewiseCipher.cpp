/*
 * Starts the engine's stream pass in the chosen direction before handing it pieces. With a known
 * length, the pass starts once for the whole length; otherwise it starts afresh for each non-empty
 * piece, with that piece's length.
 */
#include "core/pieces/PiecewiseCipher.h"

namespace quenmire {

PiecewiseCipher::PiecewiseCipher(clsSerpent& Engine, bool Decrypting, const std::string& Key,
                                 std::uint64_t TextLength)
    : Engine_(Engine), Decrypting_(Decrypting), Key_(Key), TextLength_(TextLength) {}

PiecewiseCipher::PiecewiseCipher(clsSerpent& Engine, bool Decrypting, const std::string& Key)
    : Engine_(Engine), Decrypting_(Decrypting), Key_(Key) {}

void PiecewiseCipher::Begin(std::uint64_t Length) {
  if (Decrypting_) {
    Engine_.BeginDecryptStream(Key_, Length);
  } else {
    Engine_.BeginEncryptStream(Key_, Length);
  }
}

std::size_t PiecewiseCipher::Process(std::span<const std::uint8_t> Input,
                                     std::span<std::uint8_t> Output) {
  if (!TextLength_) {
    if (Input.empty()) return 0;
    Begin(Input.size());
  } else if (!Begun_) {
    // Begun_ makes the known-length pass start only once, at the first Process rather than in the
    // constructor.
    Begin(*TextLength_);
    Begun_ = true;
  }
  return Engine_.StreamPiece(Input, Output);
}

}  // namespace quenmire
