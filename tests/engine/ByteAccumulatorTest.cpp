// The byte accumulator and BytesToText.

#include <stdexcept>

#include "tests/engine/EngineTestSupport.h"

namespace {

// Each test gets a fresh engine and a test-access view of it.
class ByteAccumulator : public ::testing::Test {
 protected:
  clsSerpent Engine;
  clsSerpentTestAccess Access{Engine};
};

TEST_F(ByteAccumulator, StartsEmptyAndResetGivesAFreshKilobyte) {
  EXPECT_EQ(Access.BufferCount(), 0);
  // A new engine holds no storage until ResetBuffer runs.
  EXPECT_EQ(Access.BufferCapacity(), 0);
  Access.ResetBuffer();
  EXPECT_EQ(Access.BufferCount(), 0);
  EXPECT_EQ(Access.BufferCapacity(), 1024);
  // After ResetBuffer there are 1024 bytes, all zero.
  EXPECT_EQ(Access.BufferBytes(), std::vector<std::uint8_t>(1024, 0));
  EXPECT_EQ(Access.BufferToText(), "");
}

TEST_F(ByteAccumulator, AppendsPiecesAndGrowsInStepsOf1024) {
  Access.ResetBuffer();
  std::string Expected;
  for (int i = 0; i < 1500; ++i) {
    // Every third piece is two bytes with a leading NUL; the others are one byte, making 2000
    // bytes in all, under 2048.
    const std::string Piece = i % 3 == 0 ? std::string("\0x", 2) : std::string(1, char(i));
    Access.AppendToBuffer(Piece, 0);
    Expected += Piece;
    ASSERT_EQ(Access.BufferCount(), static_cast<std::int32_t>(Expected.size()));
    // The capacity stays at 1024 until the count passes 1024, then becomes 2048.
    ASSERT_EQ(Access.BufferCapacity(), Expected.size() <= 1024 ? 1024 : 2048);
  }
  EXPECT_EQ(Access.BufferToText(), Expected);
  EXPECT_EQ(Access.BufferToText(), Expected);  // reading leaves it as it was
  // BufferBytes gives the whole capacity, not just the bytes counted.
  EXPECT_EQ(Access.BufferBytes().size(), 2048u);
}

TEST_F(ByteAccumulator, PositiveLengthAppendsThatManyBytesOfThePiece) {
  Access.ResetBuffer();
  Access.AppendToBuffer("abcdef", 2);
  Access.AppendToBuffer("XYZ", 0);
  Access.AppendToBuffer("12", 50);  // never more than the piece holds
  Access.AppendToBuffer("mn", -3);  // not positive: the whole piece
  // "ab" from the first call, "XYZ", "12" and "mn" whole.
  EXPECT_EQ(Access.BufferToText(), "abXYZ12mn");
}

// A piece longer than one growth step still fits: the capacity grows by as
// many steps as it needs.
TEST_F(ByteAccumulator, PieceLongerThanOneStepGrowsByEnoughSteps) {
  Access.ResetBuffer();
  Access.AppendToBuffer("ab", 0);
  const std::string Big(3000, 'q');
  Access.AppendToBuffer(Big, 0);
  EXPECT_EQ(Access.BufferCount(), 3002);
  // 3002 bytes round up to three steps, 3072.
  EXPECT_EQ(Access.BufferCapacity(), 3072);
  EXPECT_EQ(Access.BufferToText(), "ab" + Big);
}

TEST_F(ByteAccumulator, BytesToTextConvertsEveryByteAndLeavesTheBufferReset) {
  std::vector<std::uint8_t> Source(3000);
  for (std::size_t i = 0; i < Source.size(); ++i) Source[i] = static_cast<std::uint8_t>(i * 7);
  std::string Text = "old contents";
  // The old contents of Text are replaced, not appended to.
  Access.BytesToText(Source, Text, Source.size());
  ASSERT_EQ(Text.size(), 3000u);
  for (std::size_t i = 0; i < Source.size(); ++i) {
    ASSERT_EQ(static_cast<std::uint8_t>(Text[i]), Source[i]) << i;
  }
  EXPECT_EQ(Access.BufferCount(), 0);
  // The conversion leaves the buffer reset: empty, with 1024 bytes.
  EXPECT_EQ(Access.BufferCapacity(), 1024);

  Access.BytesToText(Source, Text, 5);
  EXPECT_EQ(Text.size(), 5u);
  Access.BytesToText(Source, Text, 0);
  EXPECT_EQ(Text, "");
  Access.BytesToText(Source, Text, 99999);  // never past the array
  EXPECT_EQ(Text.size(), 3000u);
}

}  // namespace
