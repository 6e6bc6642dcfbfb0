// TextToHex and HexToText.

#include "tests/engine/EngineTestSupport.h"

namespace {

TEST(HexText, TextToHexWritesTwoUpperCaseDigitsPerCharacter) {
  clsSerpent Engine;
  clsSerpentTestAccess Access(Engine);
  EXPECT_EQ(Access.TextToHex(Bytes({65, 10, 255})), "410AFF");
  EXPECT_EQ(Access.TextToHex(Bytes({0, 1, 16, 171})), "000110AB");
  EXPECT_EQ(Access.TextToHex(""), "");
  std::string All;
  for (int i = 0; i < 256; ++i) All.push_back(static_cast<char>(i));
  const std::string Hex = Access.TextToHex(All);
  EXPECT_EQ(Hex.size(), 512u);
  EXPECT_EQ(Access.HexToText(Hex), All);
  EXPECT_EQ(Engine.EncryptString("", "", false).size(), 16u);  // buffer usable afterwards
}

// Both conversions reset the accumulator at the end: empty, with a fresh
// zeroed kilobyte, also after a text that made it grow.
TEST(HexText, ConversionsLeaveTheAccumulatorEmptyWithItsInitialCapacity) {
  clsSerpent Engine;
  clsSerpentTestAccess Access(Engine);
  const auto ExpectFresh = [&Access](const char* After) {
    EXPECT_EQ(Access.BufferCount(), 0) << After;
    EXPECT_EQ(Access.BufferCapacity(), 1024) << After;
    EXPECT_EQ(Access.BufferBytes(), std::vector<std::uint8_t>(1024, 0)) << After;
  };
  std::string Long;
  for (int i = 0; i < 1500; ++i) Long.push_back(static_cast<char>(i * 13 + 1));
  const std::string Hex = Access.TextToHex(Long);  // 3000 digits: the buffer grew to 3072
  ASSERT_EQ(Hex.size(), 3000u);
  ExpectFresh("TextToHex");
  EXPECT_EQ(Access.HexToText(Hex + Hex), Long + Long);  // 3000 characters
  ExpectFresh("HexToText");
  Access.TextToHex("");
  ExpectFresh("TextToHex of the empty text");
}

// Pairs are read like the start of a hexadecimal number: leading digits of
// either case count, reading stops at the first other character.
TEST(HexText, HexToTextReadsPairsAndToleratesAnyCharacter) {
  clsSerpent Engine;
  clsSerpentTestAccess Access(Engine);
  struct Case {
    std::string Hex;
    std::string Text;
  };
  const Case Cases[] = {
      {"410AFF", Bytes({65, 10, 255})},
      {"410aff", Bytes({65, 10, 255})},
      {"414", Bytes({65, 4})},  // an odd last digit is read alone
      {"", ""},
      {"4z", Bytes({4})},
      {"z4", Bytes({0})},
      {"zz", Bytes({0})},
      {"G1", Bytes({0})},
      {" 1", Bytes({0})},
      {std::string("\0\0", 2), Bytes({0})},
      {"f", Bytes({15})},
      {"\xff\x80"
       "7",
       Bytes({0, 7})},
  };
  for (const Case& C : Cases) EXPECT_EQ(Access.HexToText(C.Hex), C.Text) << "\"" << C.Hex << "\"";
}

}  // namespace
