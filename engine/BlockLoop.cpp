// The block loop that EncryptString, DecryptString and the streams share,
// and the report of every block: the Progress event, the progress display and
// the call that lets window events run.

#include <algorithm>
#include <cmath>

#include "engine/SecureWipe.h"
#include "engine/clsSerpent.h"

// Output has the length of the result: whole blocks, or a partial last block
// when decrypting, of which only the bytes that fit are stored. With one
// worker the calling thread computes GroupLanes blocks side by side and then
// reports them; with several, worker threads compute and the calling thread
// reports (RunBlocksOnWorkers). Every block is reported on the calling
// thread, in order, after its result is stored.
void clsSerpent::RunBlocks(std::span<const std::uint8_t> Input, std::span<std::uint8_t> Output) {
  const std::size_t Blocks = (Output.size() + 15) / 16;
  if (Workers > 1 && Blocks > TaskBlocks) {
    RunBlocksOnWorkers(Input, Output, Blocks);
  } else {
    for (std::size_t First = 0; First < Blocks; First += GroupLanes) {
      const std::size_t Count = std::min<std::size_t>(GroupLanes, Blocks - First);
      ComputeBlocks(Input, Output, First, Count, Stream.CarryBlock, Stream.Decrypting);
      ReportBlocks(First, Count);
    }
  }
  if (Blocks > 0) {
    const Block128 Last = InputBlock(Input, Blocks - 1, Stream.CarryBlock, Stream.Decrypting);
    Stream.CarryBlock = Last;
  }
}

// The input of block i of the piece. An encryption block starts as zeros, so
// the bytes past the end of a partial last piece are its zero padding. A
// partial decryption block keeps the bytes of the block before it past the
// end: the previous block of the piece, or Carry, the last block of the piece
// before.
Block128 clsSerpent::InputBlock(std::span<const std::uint8_t> Input, std::size_t i,
                                const Block128& Carry, bool Decrypting) {
  Block128 Block = {};
  if (Decrypting && (i + 1) * 16 > Input.size()) {
    if (i == 0)
      Block = Carry;
    else
      BytesToBlock(Block.Words, Input, (i - 1) * 16, 16);
  }
  BytesToBlock(Block.Words, Input, i * 16, 16);
  return Block;
}

// Blocks First to First + Count - 1 of the piece, GroupLanes side by side
// while there are that many, the rest one by one, on this object's matrix.
void clsSerpent::ComputeBlocks(std::span<const std::uint8_t> Input, std::span<std::uint8_t> Output,
                               std::size_t First, std::size_t Count, const Block128& Carry,
                               bool Decrypting) {
  Block128 In[GroupLanes] = {};
  Block128 Out[GroupLanes] = {};
  // The blocks hold plain text on one side: wiped however the loop ends.
  struct WipeBlocks {
    Block128 (&In)[GroupLanes];
    Block128 (&Out)[GroupLanes];
    ~WipeBlocks() {
      SecureWipe(In, sizeof In);
      SecureWipe(Out, sizeof Out);
    }
  } const Wipe{In, Out};
  for (std::size_t Done = 0; Done < Count; Done += GroupLanes) {
    const std::size_t n = std::min<std::size_t>(GroupLanes, Count - Done);
    for (std::size_t k = 0; k < n; ++k)
      In[k] = InputBlock(Input, First + Done + k, Carry, Decrypting);
    if (n == GroupLanes) {
      (this->*(Decrypting ? Kernel->DecryptGroup : Kernel->EncryptGroup))(In, Out);
    } else {
      for (std::size_t k = 0; k < n; ++k)
        (this->*(Decrypting ? Kernel->DecryptBlock : Kernel->EncryptBlock))(In[k], Out[k]);
    }
    for (std::size_t k = 0; k < n; ++k)
      BlockToBytes(Out[k].Words, Output, (First + Done + k) * 16, 16);
  }
}

// Without a Progress handler or a display nobody sees the reports, and the
// percent of every block is not worth computing.
void clsSerpent::ReportBlocks(std::size_t First, std::size_t Count) {
  if (!Progress && Display == nullptr) return;
  for (std::size_t i = First; i < First + Count; ++i)
    ReportBlock(BlockPercent(Stream.Offset + i * 16), Stream.Decrypting);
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
