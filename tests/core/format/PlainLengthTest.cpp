#include "core/format/PlainLength.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quenmire {
namespace {

std::optional<std::uint64_t> Parse(const std::string& Value) {
  return ParsePlainLengthValue(std::span<const char>(Value.data(), Value.size()));
}

TEST(PlainLengthValue, OnlyPlainDecimalDigitsWithoutOverflowCount) {
  EXPECT_EQ(Parse("0"), 0u);
  EXPECT_EQ(Parse("17"), 17u);
  EXPECT_EQ(Parse("0042"), 42u);
  EXPECT_EQ(Parse("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(Parse(PlainLengthValue(5000000000ULL)), 5000000000ULL);
  for (const std::string& Bad : std::vector<std::string>{
           "", "18446744073709551616", "99999999999999999999", "123456789012345678901", "-1", "+1",
           " 1", "1 ", "1\n", "0x10", "1e3", std::string("1\0", 2)}) {
    EXPECT_EQ(Parse(Bad), std::nullopt) << "value \"" << Bad << "\"";
  }
}

// The tail is fed in pieces of every size, so a piece edge falls everywhere.
DecryptedTail TailOf(const std::vector<std::uint8_t>& Bytes, std::size_t Piece) {
  DecryptedTail Tail;
  for (std::size_t Offset = 0; Offset < Bytes.size(); Offset += Piece) {
    const std::size_t Count = std::min(Piece, Bytes.size() - Offset);
    Tail.Add(std::span<const std::uint8_t>(Bytes.data() + Offset, Count));
  }
  return Tail;
}

TEST(DecryptedTail, FindsTheEndOfTheLastNonZeroByteWhateverThePieces) {
  const std::vector<std::uint8_t> Bytes = {0, 5, 0, 0, 7, 0, 0, 0, 0, 0};
  for (std::size_t Piece = 1; Piece <= Bytes.size() + 1; ++Piece) {
    const DecryptedTail Tail = TailOf(Bytes, Piece);
    EXPECT_EQ(Tail.Length(), 10u) << "piece " << Piece;
    EXPECT_EQ(Tail.NonZeroEnd(), 5u) << "piece " << Piece;
  }
  EXPECT_EQ(TailOf(std::vector<std::uint8_t>(9, 0), 4).NonZeroEnd(), 0u);
}

TEST(KeptLength, DropsOnlyZeroPaddingThatTheRecordedLengthAccountsFor) {
  // Contents "ab" then a zero that belongs to the file, then padding.
  const DecryptedTail Tail = TailOf({'a', 'b', 0, 0, 0, 0, 0, 0}, 3);
  struct Case {
    std::optional<std::uint64_t> Recorded;
    std::uint64_t Kept;
  };
  const Case Cases[] = {
      {std::nullopt, 8},  // no attribute: the format's rule
      {3, 3},             // the file ended in a zero byte: it is kept
      {2, 2},             // exactly the contents
      {8, 8},             // nothing to drop
      {9, 8},             // longer than what was decrypted: a lie, ignored
      {1, 8},             // would cut a non-zero byte: a lie, ignored
      {0, 8},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(KeptLength(C.Recorded, Tail), C.Kept)
        << "recorded " << (C.Recorded ? std::to_string(*C.Recorded) : "none");
  }
  EXPECT_EQ(KeptLength(0, TailOf({0, 0, 0}, 1)), 0u);  // an empty file comes back empty
}

}  // namespace
}  // namespace quenmire
