// DecryptString with IsTextInHex: the text it decodes, and what it makes of
// it, against a decoder written here.
//
// Input: one byte whose value mod 33 is the key length, the key, then the
// hexadecimal text (any bytes at all).

#include <string>

#include "engine/clsSerpent.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/NettleEcb.h"

namespace {

int DigitValue(char Character) {
  if (Character >= '0' && Character <= '9') return Character - '0';
  if (Character >= 'a' && Character <= 'f') return Character - 'a' + 10;
  if (Character >= 'A' && Character <= 'F') return Character - 'A' + 10;
  return -1;
}

// Each pair is read like the start of a hexadecimal number: its leading
// digits count, reading stops at the first other character, so a pair that
// does not start with a digit gives 0. An odd last character is read alone.
std::string DecodeHex(const std::string& Hex) {
  std::string Result;
  for (std::size_t Start = 0; Start < Hex.size(); Start += 2) {
    const int First = DigitValue(Hex[Start]);
    const int Second = Start + 1 < Hex.size() ? DigitValue(Hex[Start + 1]) : -1;
    int Value = 0;
    if (First >= 0) Value = Second >= 0 ? First * 16 + Second : First;
    Result.push_back(static_cast<char>(Value));
  }
  return Result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  FuzzReader Input(Data, Size);
  const std::string Key = Input.Bytes(Input.Byte() % 33);
  const std::string Hex = Input.Rest();
  const std::string Decoded = DecodeHex(Hex);
  FUZZ_CHECK(Decoded.size() == (Hex.size() + 1) / 2, "the decoder here: one byte per pair");

  clsSerpent Engine;
  std::string Text = Hex;
  const std::string FromHex = Engine.DecryptString(Text, Key, true);
  FUZZ_CHECK(Text == Decoded, "the caller's text is replaced by its decoded form");
  FUZZ_CHECK(FromHex.size() == Decoded.size(), "one result byte per decoded byte");

  std::string Raw = Decoded;
  const std::string FromRaw = Engine.DecryptString(Raw, Key, false);
  FUZZ_CHECK(Raw == Decoded, "without the hex switch the caller's text stays");
  FUZZ_CHECK(FromHex == FromRaw, "decrypting hex = decrypting the decoded bytes");

  // The whole blocks decrypt as nettle decrypts them.
  const std::size_t Whole = Decoded.size() / 16 * 16;
  FUZZ_CHECK(FromHex.compare(0, Whole, NettleEcb(Key, Decoded.substr(0, Whole), true)) == 0,
             "whole blocks decrypt as nettle's Serpent");
  return 0;
}
