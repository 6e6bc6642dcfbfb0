// The block loop that EncryptString, DecryptString and the streams share,
// and the report of every block: the Progress event, the progress display and
// the call that lets window events run.

#include <algorithm>
#include <cmath>

#include "SecureWipe.h"
#include "clsSerpent.h"

// Blocks are computed GroupLanes at a time while there are that many (their
// word operations interleaved), the rest one by one; each is reported on
// its own, in order, once the group is stored. Output has the length of the
// result: whole blocks, or a partial last block when decrypting, of which
// only the bytes that fit are stored. An encryption block starts as zeros, so
// the bytes past the end of a partial last piece are its zero padding; a
// decryption block starts as the input of the block before it.
void clsSerpent::RunBlocks(std::span<const std::uint8_t> Input, std::span<std::uint8_t> Output) {
  constexpr std::size_t Lanes = GroupLanes;
  const std::size_t Blocks = (Output.size() + 15) / 16;
  Block128 In[Lanes] = {};
  Block128 Out[Lanes] = {};
  // The blocks hold plain text on one side: wiped however the loop ends.
  struct WipeBlocks {
    Block128 (&In)[Lanes];
    Block128 (&Out)[Lanes];
    ~WipeBlocks() {
      SecureWipe(In, sizeof In);
      SecureWipe(Out, sizeof Out);
    }
  } const Wipe{In, Out};
  for (std::size_t First = 0; First < Blocks; First += Lanes) {
    const std::size_t Count = std::min(Lanes, Blocks - First);
    for (std::size_t i = 0; i < Count; ++i) {
      In[i] = Stream.Decrypting ? Stream.CarryBlock : Block128{};
      BytesToBlock(In[i].Words, Input, (First + i) * 16, 16);
      Stream.CarryBlock = In[i];
    }
    if (Count == Lanes) {
      (this->*(Stream.Decrypting ? Kernel->DecryptGroup : Kernel->EncryptGroup))(In, Out);
    } else {
      for (std::size_t i = 0; i < Count; ++i)
        (this->*(Stream.Decrypting ? Kernel->DecryptBlock : Kernel->EncryptBlock))(In[i], Out[i]);
    }
    for (std::size_t i = 0; i < Count; ++i)
      BlockToBytes(Out[i].Words, Output, (First + i) * 16, 16);
    for (std::size_t i = 0; i < Count; ++i)
      ReportBlock(BlockPercent(Stream.Offset + (First + i) * 16), Stream.Decrypting);
  }
}

std::int16_t clsSerpent::PercentOf(std::uint64_t Offset, std::uint64_t Total) {
  const double Exact = static_cast<double>(Offset) / static_cast<double>(Total) * 100;
  const double Floor = std::floor(Exact);
  const double Fraction = Exact - Floor;
  double Rounded = Floor;
  if (Fraction > 0.5 || (Fraction == 0.5 && std::fmod(Floor, 2.0) != 0)) Rounded = Floor + 1;
  return static_cast<std::int16_t>(Rounded);
}

// The last block of an encryption reports 100; a decryption has no such rule.
std::int16_t clsSerpent::BlockPercent(std::uint64_t Offset) const {
  if (!Stream.Decrypting && Offset == Stream.Total - 16) return 100;
  return PercentOf(Offset, Stream.Total);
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
