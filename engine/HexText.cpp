// Conversion of texts to and from hexadecimal digits, two per character.

#include "engine/clsSerpent.h"

namespace {

// The value of a hexadecimal digit (either case), or -1 for any other
// character.
int HexDigitValue(char Digit) {
  if (Digit >= '0' && Digit <= '9') return Digit - '0';
  if (Digit >= 'A' && Digit <= 'F') return Digit - 'A' + 10;
  if (Digit >= 'a' && Digit <= 'f') return Digit - 'a' + 10;
  return -1;
}

}  // namespace

// Every character becomes two upper-case digits: the byte 10 gives "0A".
std::string clsSerpent::TextToHex(const std::string& Text) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  ResetBuffer();
  for (const char Character : Text) {
    const auto Code = static_cast<unsigned char>(Character);
    const char Pair[2] = {Digits[Code / 16], Digits[Code % 16]};
    AppendToBuffer(std::string_view(Pair, 2), 0);
  }
  std::string Result = BufferToText();
  ResetBuffer();
  return Result;
}

// Every pair of characters becomes one character; a last single character is
// read alone ("414" gives the codes 65 and 4). A pair is read like the start
// of a hexadecimal number: its leading hexadecimal digits count (either
// case), reading stops at the first other character, and a pair that does
// not start with a digit gives 0. So "4z" gives 4 and "z4" gives 0.
std::string clsSerpent::HexToText(const std::string& Text) {
  ResetBuffer();
  for (std::size_t x = 0; x < Text.size(); x += 2) {
    const std::size_t End = x + 2 < Text.size() ? x + 2 : Text.size();
    unsigned Value = 0;
    for (std::size_t i = x; i < End; ++i) {
      const int Digit = HexDigitValue(Text[i]);
      if (Digit < 0) break;
      Value = Value * 16 + static_cast<unsigned>(Digit);
    }
    const char Character = static_cast<char>(static_cast<unsigned char>(Value));
    AppendToBuffer(std::string_view(&Character, 1), 0);
  }
  std::string Result = BufferToText();
  ResetBuffer();
  return Result;
}
