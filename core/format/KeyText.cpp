#include "core/format/KeyText.h"

#include "engine/SecureWipe.h"

#include <array>
#include <cstdint>

namespace quenmire {

namespace {

// Windows-1252 bytes 0x80 to 0x9F and the Unicode characters they stand for.
// The five bytes that the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the control characters of the same code, as Windows maps them.
constexpr std::array<char32_t, 32> HighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

// The Windows-1252 byte of CodePoint, or -1 when the code page has none.
int ToWindows1252(char32_t CodePoint) {
  for (std::size_t Index = 0; Index < HighControlRange.size(); ++Index) {
    if (HighControlRange[Index] == CodePoint) return static_cast<int>(0x80 + Index);
  }
  if (CodePoint < 0x80 || (CodePoint >= 0xA0 && CodePoint <= 0xFF)) {
    return static_cast<int>(CodePoint);
  }
  return -1;
}

// Decodes one UTF-8 character starting at Text[Position] and advances
// Position past it. Returns false for malformed input: a stray continuation
// byte, a truncated sequence, an overlong form, a surrogate or a value above
// U+10FFFF.
bool DecodeUtf8(const std::string& Text, std::size_t& Position, char32_t& CodePoint) {
  const auto Lead = static_cast<std::uint8_t>(Text[Position]);
  int Continuations = 0;
  char32_t Minimum = 0;
  if (Lead < 0x80) {
    CodePoint = Lead;
  } else if ((Lead & 0xE0) == 0xC0) {
    CodePoint = Lead & 0x1F;
    Continuations = 1;
    Minimum = 0x80;
  } else if ((Lead & 0xF0) == 0xE0) {
    CodePoint = Lead & 0x0F;
    Continuations = 2;
    Minimum = 0x800;
  } else if ((Lead & 0xF8) == 0xF0) {
    CodePoint = Lead & 0x07;
    Continuations = 3;
    Minimum = 0x10000;
  } else {
    return false;
  }
  ++Position;
  for (int Count = 0; Count < Continuations; ++Count, ++Position) {
    if (Position >= Text.size()) return false;
    const auto Next = static_cast<std::uint8_t>(Text[Position]);
    if ((Next & 0xC0) != 0x80) return false;
    CodePoint = (CodePoint << 6) | (Next & 0x3F);
  }
  if (CodePoint < Minimum || CodePoint > 0x10FFFF) return false;
  return CodePoint < 0xD800 || CodePoint > 0xDFFF;
}

}  // namespace

std::optional<std::string> KeyToWindows1252(const std::string& KeyUtf8) {
  std::string Bytes;
  Bytes.reserve(KeyUtf8.size());
  std::size_t Position = 0;
  while (Position < KeyUtf8.size()) {
    char32_t CodePoint = 0;
    const int Byte = DecodeUtf8(KeyUtf8, Position, CodePoint) ? ToWindows1252(CodePoint) : -1;
    if (Byte <= 0) {  // not UTF-8, no such character, or NUL
      SecureWipe(Bytes);
      return std::nullopt;
    }
    Bytes.push_back(static_cast<char>(Byte));
  }
  return Bytes;
}

}  // namespace quenmire
