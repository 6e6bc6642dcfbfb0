// EncryptString and DecryptString: a whole text in 16-byte blocks (ECB), with
// the Progress event and the progress display after every block.
//
// The engine catches nothing: an exception from the display (a window closed
// in the middle of a command) or std::bad_alloc reaches the caller, so that no
// partial result is ever mistaken for a finished one.

#include <cmath>

#include "clsSerpent.h"

namespace {

// Offset / Total * 100 in double precision, rounded to the nearest integer, a
// value exactly halfway going to the even neighbour.
std::int16_t PercentOf(double Offset, double Total) {
  const double Exact = Offset / Total * 100;
  const double Floor = std::floor(Exact);
  const double Fraction = Exact - Floor;
  double Rounded = Floor;
  if (Fraction > 0.5 || (Fraction == 0.5 && std::fmod(Floor, 2.0) != 0)) Rounded = Floor + 1;
  return static_cast<std::int16_t>(Rounded);
}

}  // namespace

std::string clsSerpent::EncryptString(const std::string& Text, const std::string& Key,
                                      bool OutputInHex) {
  // P: the smallest multiple of 16 that holds the text, at least 16.
  const std::size_t L = Text.size();
  const std::size_t P = L == 0 ? 16 : ((L - 1) / 16) * 16 + 16;
  std::vector<std::uint8_t> PlainBytes(P, 0);
  std::vector<std::uint8_t> CipherBytes(P, 0);
  Block128 InputBlock = {};
  Block128 OutputBlock = {};
  Block128 NextInputBlock = {};
  Block128 NextOutputBlock = {};
  const auto PercentAt = [P](std::size_t Offset) -> std::int16_t {
    return Offset == P - 16 ? 100 : PercentOf(static_cast<double>(Offset), static_cast<double>(P));
  };

  SetKey(Key);
  TextToBytes(PlainBytes, Text, P);
  std::size_t Offset = 0;
  // Two blocks at a time while there are two; each is still reported on its
  // own, in order, once both are stored.
  for (; Offset + 16 + 1 <= P; Offset += 32) {
    BytesToBlock(InputBlock.Words, PlainBytes, Offset, 16);
    BytesToBlock(NextInputBlock.Words, PlainBytes, Offset + 16, 16);
    (this->*Kernel->EncryptBlockPair)(InputBlock, NextInputBlock, OutputBlock, NextOutputBlock);
    BlockToBytes(OutputBlock.Words, CipherBytes, Offset, 16);
    BlockToBytes(NextOutputBlock.Words, CipherBytes, Offset + 16, 16);
    ReportBlock(PercentAt(Offset), false);
    ReportBlock(PercentAt(Offset + 16), false);
  }
  // An odd last block.
  if (Offset + 1 <= P) {
    BytesToBlock(InputBlock.Words, PlainBytes, Offset, 16);
    (this->*Kernel->EncryptBlock)(InputBlock, OutputBlock);
    BlockToBytes(OutputBlock.Words, CipherBytes, Offset, 16);
    ReportBlock(PercentAt(Offset), false);
  }

  std::string Result;
  BytesToText(CipherBytes, Result, P);
  if (OutputInHex) Result = TextToHex(Result);
  return Result;
}

// A text whose length is not a multiple of 16 ends in a partial block: its
// input keeps the previous block's bytes past the text's end, and only the
// bytes that fit are stored. The result always has one character per input
// byte; the zero bytes of the encryption's padding come back as NULs.
// Blocks are decrypted two at a time while there are two, then a last odd
// block alone; the input of a partial block starts as a copy of the block
// before it, whichever way that one was decrypted.
std::string clsSerpent::DecryptString(std::string& Text, const std::string& Key, bool IsTextInHex) {
  if (IsTextInHex) Text = HexToText(Text);
  const std::size_t n = Text.size();
  std::vector<std::uint8_t> CipherBytes(n, 0);
  std::vector<std::uint8_t> PlainBytes(n, 0);
  Block128 InputBlock = {};
  Block128 OutputBlock = {};
  Block128 NextInputBlock = {};
  Block128 NextOutputBlock = {};
  const auto PercentAt = [n](std::size_t Offset) -> std::int16_t {
    return PercentOf(static_cast<double>(Offset), static_cast<double>(n));
  };

  TextToBytes(CipherBytes, Text, n);
  SetKey(Key);
  std::size_t Offset = 0;
  for (; Offset + 16 + 1 <= n; Offset += 32) {
    BytesToBlock(InputBlock.Words, CipherBytes, Offset, 16);
    NextInputBlock = InputBlock;
    BytesToBlock(NextInputBlock.Words, CipherBytes, Offset + 16, 16);
    (this->*Kernel->DecryptBlockPair)(InputBlock, NextInputBlock, OutputBlock, NextOutputBlock);
    BlockToBytes(OutputBlock.Words, PlainBytes, Offset, 16);
    BlockToBytes(NextOutputBlock.Words, PlainBytes, Offset + 16, 16);
    InputBlock = NextInputBlock;
    ReportBlock(PercentAt(Offset), true);
    ReportBlock(PercentAt(Offset + 16), true);
  }
  if (Offset + 1 <= n) {
    BytesToBlock(InputBlock.Words, CipherBytes, Offset, 16);
    (this->*Kernel->DecryptBlock)(InputBlock, OutputBlock);
    BlockToBytes(OutputBlock.Words, PlainBytes, Offset, 16);
    ReportBlock(PercentAt(Offset), true);
  }

  std::string Result;
  BytesToText(PlainBytes, Result, n);
  return Result;
}

// Progress sees the percent first and may change it; the display shows what
// it holds afterwards. While decrypting, the display is updated only when its
// decrypt switch is on. Window events run after every block either way.
void clsSerpent::ReportBlock(std::int16_t Percent, bool Decrypting) {
  if (Progress) Progress(Percent);
  if (Display == nullptr) return;
  if (!Decrypting || Display->DecryptDisplayOn()) UpdateDisplay(Percent);
  Display->DoEvents();
}

// The bar takes the percent; the label its digits and " %". A label that
// reads "99 %" is shown as "100 %" (the bar stays at 99).
void clsSerpent::UpdateDisplay(std::int16_t Percent) {
  Display->SetBarValue(Percent);
  Display->SetPercentText(std::to_string(Percent) + " %");
  if (Display->PercentText() == "99 %") Display->SetPercentText("100 %");
}
