// Piece buffers are kept from one command to the next, and they held plain
// contents: what a command wrote into one must be gone when the next gets it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/pieces/PieceBuffers.h"

namespace quenmire {
namespace {

// Larger than any piece of the other tests, so that these four displace
// whatever the process kept before.
constexpr std::size_t Large = std::size_t{5} << 20;

TEST(PieceBuffers, AreLentAgainWipedAfterTheyAreHandedBack) {
  std::array<std::uint8_t*, 4> Lent{};
  {
    std::array<std::unique_ptr<PieceBuffer>, 4> Buffers;
    for (std::size_t i = 0; i < Buffers.size(); ++i) {
      Buffers[i] = std::make_unique<PieceBuffer>(Large + i * 16);
      std::memset(Buffers[i]->Data(), 0xA5, Buffers[i]->Size());
      Lent[i] = Buffers[i]->Data();
    }
  }
  // A smaller request gets the smallest kept buffer that is large enough.
  const PieceBuffer Again(Large - 100);
  EXPECT_EQ(Again.Data(), Lent[0]);
  EXPECT_EQ(Again.Size(), Large - 100);
  // The whole of what was written before, beyond the size asked for too.
  EXPECT_TRUE(
      std::all_of(Again.Data(), Again.Data() + Large, [](std::uint8_t b) { return b == 0; }));
  const PieceBuffer Next(Large);
  EXPECT_EQ(Next.Data(), Lent[1]);
  EXPECT_TRUE(
      std::all_of(Next.Data(), Next.Data() + Large + 16, [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace quenmire
