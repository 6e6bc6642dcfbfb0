#include "PiecewiseCipher.h"

namespace quenmire {

PiecewiseCipher::PiecewiseCipher(clsSerpent& Engine, bool Decrypting, const std::string& Key,
                           std::uint64_t TextLength)
    : Engine_(Engine) {
  if (Decrypting) {
    Engine_.BeginDecryptStream(Key, TextLength);
  } else {
    Engine_.BeginEncryptStream(Key, TextLength);
  }
}

std::size_t PiecewiseCipher::Process(std::span<const std::uint8_t> Input,
                                  std::span<std::uint8_t> Output) {
  return Engine_.StreamPiece(Input, Output);
}

std::uint64_t PiecewiseCipher::EncryptedLength(std::uint64_t Length) {
  return clsSerpent::EncryptedLength(Length);
}

}  // namespace quenmire
