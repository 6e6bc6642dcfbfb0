// Streams against the whole-text methods and nettle: the same bytes and the
// same reports, in pieces of any allowed size; the rules for pieces; the
// percent of texts past 2^31 blocks.

#include <stdexcept>

#include "tests/engine/EngineTestSupport.h"
#include "tests/support/NettleEcb.h"

namespace {

const std::vector<std::size_t> TextLengths = {0,  1,  15, 16, 17, 31, 32,  33,
                                              47, 48, 49, 63, 64, 65, 100, 255};
const std::vector<std::vector<std::size_t>> PieceSchedules = {
    {16}, {32}, {48}, {16, 48, 0, 32}, {1024}};

TEST(Stream, EncryptsAsTheWholeTextAndNettleForAnyPieces) {
  const std::string Key = "stream key";
  for (const std::size_t Length : TextLengths) {
    const std::string Text = Sample(Length);
    clsSerpent Whole;
    const std::string Expected = Whole.EncryptString(Text, Key, false);
    const std::string Padded = Text + std::string(Expected.size() - Length, '\0');
    ASSERT_EQ(Expected, NettleEcb(Key, Padded, false)) << Length;
    EXPECT_EQ(clsSerpent::EncryptedLength(Length), Expected.size()) << Length;
    for (const auto& Sizes : PieceSchedules) {
      clsSerpent Engine;
      EXPECT_EQ(RunStream(Engine, Key, Text, false, Sizes), Expected)
          << Length << " in pieces of " << Sizes[0];
    }
  }
}

TEST(Stream, DecryptsAsTheWholeTextForAnyPiecesWithThePartialBlockRule) {
  const std::string Key = "stream key";
  for (const std::size_t Length : TextLengths) {
    const std::string Cipher = Sample(Length);
    clsSerpent Whole;
    std::string Input = Cipher;
    const std::string Expected = Whole.DecryptString(Input, Key, false);
    const std::size_t WholeBlocks = Length / 16 * 16;
    ASSERT_EQ(Expected.substr(0, WholeBlocks), NettleEcb(Key, Cipher.substr(0, WholeBlocks), true));
    for (const auto& Sizes : PieceSchedules) {
      clsSerpent Engine;
      EXPECT_EQ(RunStream(Engine, Key, Cipher, true, Sizes), Expected)
          << Length << " in pieces of " << Sizes[0];
    }
  }
}

// Progress, bar, label and events: the same sequence, entry by entry, both
// directions and with the decrypt display switch off and on.
TEST(Stream, ReportsEveryBlockExactlyAsTheWholeText) {
  for (const std::size_t Length : {0, 16, 40, 48, 128, 1600, 1601}) {
    for (const bool Decrypt : {false, true}) {
      for (const bool SwitchOn : {false, true}) {
        const std::string Text = Sample(Length);
        ReportLog WholeLog(SwitchOn);
        clsSerpent Whole(&WholeLog);
        WholeLog.Attach(Whole);
        std::string Input = Text;
        if (Decrypt)
          Whole.DecryptString(Input, "k", false);
        else
          Whole.EncryptString(Input, "k", false);
        for (const auto& Sizes : PieceSchedules) {
          ReportLog StreamLog(SwitchOn);
          clsSerpent Engine(&StreamLog);
          StreamLog.Attach(Engine);
          RunStream(Engine, "k", Text, Decrypt, Sizes);
          EXPECT_EQ(StreamLog.Entries, WholeLog.Entries)
              << Length << (Decrypt ? " decrypting" : " encrypting") << " switch " << SwitchOn
              << " pieces of " << Sizes[0];
        }
      }
    }
  }
}

TEST(Stream, RefusesPiecesThatBreakTheRules) {
  clsSerpent Engine;
  std::uint8_t Out[64] = {};
  const std::string Text = Sample(40);
  EXPECT_THROW(Engine.StreamPiece(AsBytes(Text), Out), std::logic_error);  // no stream

  Engine.BeginEncryptStream("k", 40);
  EXPECT_THROW(Engine.StreamPiece(AsBytes(std::string_view(Text).substr(0, 20)), Out),
               std::logic_error);  // not a whole number of blocks, not the last piece
  EXPECT_THROW(Engine.StreamPiece(AsBytes(Sample(48)), Out), std::logic_error);  // past the end
  EXPECT_THROW(Engine.StreamPiece(AsBytes(Text), std::span<std::uint8_t>(Out, 40)),
               std::logic_error);  // the result needs 48 bytes
  // None of these changed the stream: it still gives the whole text's result.
  EXPECT_EQ(Engine.StreamPiece(AsBytes(Text), Out), 48u);
  clsSerpent Whole;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Out), 48), Whole.EncryptString(Text, "k", false));
  EXPECT_THROW(Engine.StreamPiece(AsBytes(""), Out), std::logic_error);  // finished
}

// A display that throws (the window closed) ends the stream: nothing more is
// reported and the next piece is refused.
TEST(Stream, ExceptionFromTheDisplayEndsTheStream) {
  ClosingDisplay Display(3);
  clsSerpent Engine(&Display);
  int Reports = 0;
  Engine.Progress = [&Reports](std::int16_t&) { ++Reports; };
  const std::string Text = Sample(160);
  std::uint8_t Out[160];
  Engine.BeginEncryptStream("k", Text.size());
  EXPECT_EQ(Engine.StreamPiece(AsBytes(std::string_view(Text).substr(0, 32)), Out), 32u);
  EXPECT_THROW(Engine.StreamPiece(AsBytes(std::string_view(Text).substr(32, 64)), Out),
               std::runtime_error);
  EXPECT_EQ(Reports, 3);
  EXPECT_THROW(Engine.StreamPiece(AsBytes(std::string_view(Text).substr(96)), Out),
               std::logic_error);
  EXPECT_EQ(Reports, 3);
}

// Offset / Total * 100 rounded half to even, computed here in exact integer
// arithmetic, for totals far beyond 2^31 blocks (2^35 bytes) and 2^32 bytes.
TEST(Stream, PercentIsRightForTextsPast2To31Blocks) {
  const auto Exact = [](std::uint64_t Offset, std::uint64_t Total) {
    const std::uint64_t Scaled = Offset * 100;  // below 2^53 for every case
    const std::uint64_t Quotient = Scaled / Total;
    const std::uint64_t Twice = (Scaled % Total) * 2;
    if (Twice > Total || (Twice == Total && Quotient % 2 == 1)) return Quotient + 1;
    return Quotient;
  };
  const std::uint64_t Block = 16;
  const std::uint64_t Blocks31 = std::uint64_t{1} << 31;
  struct Case {
    std::uint64_t Offset, Total;
  };
  const Case Cases[] = {
      {Blocks31 * Block, 2 * Blocks31 * Block},                    // 50
      {Blocks31 * Block, 8 * Blocks31 * Block},                    // 12.5: to even, 12
      {3 * Blocks31 * Block, 8 * Blocks31 * Block},                // 37.5: to even, 38
      {(Blocks31 + 5) * Block, (3 * Blocks31 + 7) * Block},        // past 2^31 blocks
      {(std::uint64_t{1} << 32) + 16, (std::uint64_t{5} << 32)},   // past 2^32 bytes
      {(std::uint64_t{99} << 36) - 16, std::uint64_t{100} << 36},  // just under 99
      {(std::uint64_t{1} << 40) - 16, std::uint64_t{1} << 40},     // last block: 100 by rounding
      {0, std::uint64_t{1} << 45},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(clsSerpentTestAccess::PercentOf(C.Offset, C.Total),
              static_cast<std::int16_t>(Exact(C.Offset, C.Total)))
        << C.Offset << " of " << C.Total;
  }
  EXPECT_EQ(clsSerpentTestAccess::PercentOf(3 * Blocks31 * Block, 8 * Blocks31 * Block), 38);
  EXPECT_EQ(clsSerpentTestAccess::PercentOf(Blocks31 * Block, 8 * Blocks31 * Block), 12);
}

}  // namespace
