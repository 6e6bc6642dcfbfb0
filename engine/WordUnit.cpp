// The byte-level steps of the word unit and the plain byte moves between
// byte arrays, texts and words.

#include <algorithm>

#include "engine/clsSerpent.h"

// Spreads b over ByteBits: cell 0 receives the most significant bit.
void clsSerpent::ByteToBits(std::uint8_t b) {
  for (int j = 7; j >= 0; --j) {
    ByteBits[j] = b & 1;
    b = static_cast<std::uint8_t>(b / 2);
  }
}

// Gathers ByteBits back into a byte, cell 0 being the most significant bit.
void clsSerpent::BitsToByte(std::uint8_t& Destination) {
  unsigned v = ByteBits[0];
  for (int j = 1; j <= 7; ++j) v = v * 2 + ByteBits[j];
  Destination = static_cast<std::uint8_t>(v);
}

// Rows 8k to 8k + 7 of column c receive the bits of b, most significant first.
void clsSerpent::UnpackByte(std::uint8_t b, std::int16_t k, std::int16_t c) {
  ByteToBits(b);
  for (int j = 0; j <= 7; ++j) BitMatrix[c][8 * k + j] = ByteBits[j];
}

void clsSerpent::PackByte(std::uint8_t& Destination, std::int16_t k, std::int16_t c) {
  for (int j = 0; j <= 7; ++j) ByteBits[j] = BitMatrix[c][8 * k + j];
  BitsToByte(Destination);
}

void clsSerpent::WordFromByte(Word32& Destination, std::uint8_t b) {
  Destination = Word32{{0, 0, 0, b}};
}

void clsSerpent::WordFromBytes(Word32& Destination, std::uint8_t b0, std::uint8_t b1,
                               std::uint8_t b2, std::uint8_t b3) {
  Destination = Word32{{b0, b1, b2, b3}};
}

// Byte i = code of character i + 1 of the text, or 0 past its end. Never
// writes past the end of Bytes.
void clsSerpent::TextToBytes(std::span<std::uint8_t> Bytes, std::string_view Text,
                             std::size_t Count) {
  const std::size_t Limit = std::min(Count, Bytes.size());
  for (std::size_t i = 0; i < Limit; ++i) {
    Bytes[i] = i < Text.size() ? static_cast<std::uint8_t>(Text[i]) : 0;
  }
}

// Byte i mod 4 of word i div 4 = byte Offset + i. A source byte past the end
// of the array is skipped: that byte of the word keeps its value.
void clsSerpent::BytesToBlock(std::span<Word32> Words, std::span<const std::uint8_t> Bytes,
                              std::size_t Offset, std::size_t Count) {
  for (std::size_t i = 0; i < Count && i / 4 < Words.size(); ++i) {
    if (Offset <= Bytes.size() && i < Bytes.size() - Offset)
      Words[i / 4].Bytes[i % 4] = Bytes[Offset + i];
  }
}

// Byte Offset + i = byte i mod 4 of word i div 4. Positions past the end of
// the array are skipped.
void clsSerpent::BlockToBytes(std::span<const Word32> Words, std::span<std::uint8_t> Bytes,
                              std::size_t Offset, std::size_t Count) {
  for (std::size_t i = 0; i < Count && i / 4 < Words.size(); ++i) {
    if (Offset <= Bytes.size() && i < Bytes.size() - Offset)
      Bytes[Offset + i] = Words[i / 4].Bytes[i % 4];
  }
}
