#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "core/format/KeyText.h"

namespace quenmire {
namespace {

struct KeyCase {
  std::string Utf8;
  std::optional<std::string> Expected;
};

void PrintTo(const KeyCase& Case, std::ostream* Out) {
  *Out << ::testing::PrintToString(Case.Utf8);
}

class KeyConversion : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyConversion, GivesOneWindows1252BytePerCharacterOrRefuses) {
  EXPECT_EQ(KeyToWindows1252(GetParam().Utf8), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyConversion,
    ::testing::Values(KeyCase{"Secret 123", "Secret 123"}, KeyCase{"", ""},
                      KeyCase{"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},        // été
                      KeyCase{"\xE2\x82\xAC", "\x80"},                  // euro sign
                      KeyCase{"\xC5\xB8\xC3\xBF", "\x9F\xFF"},          // Ÿ ÿ
                      KeyCase{"\xE2\x84\xA2\xE2\x80\x94", "\x99\x97"},  // ™ —
                      KeyCase{"\xC2\x81\xC2\x9D", "\x81\x9D"},          // the undefined bytes
                      KeyCase{std::string("a\0b", 3), std::nullopt},    // NUL
                      KeyCase{"\xC4\x81", std::nullopt},                // ā: not in the code page
                      KeyCase{"\xF0\x9F\x98\x80", std::nullopt},        // emoji
                      KeyCase{"\xC2\x80", std::nullopt},          // U+0080: byte 0x80 is the euro
                      KeyCase{"\x80", std::nullopt},              // stray continuation byte
                      KeyCase{"a\xC3", std::nullopt},             // truncated sequence
                      KeyCase{"\xC0\xAF", std::nullopt},          // overlong "/"
                      KeyCase{"\xE0\x80\xA9", std::nullopt},      // overlong ")"
                      KeyCase{"\xED\xA0\x80", std::nullopt},      // surrogate
                      KeyCase{"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
                      KeyCase{"\xFF", std::nullopt}));

std::string Utf8Of(char32_t CodePoint) {
  std::string Text;
  if (CodePoint < 0x80) {
    Text += static_cast<char>(CodePoint);
  } else if (CodePoint < 0x800) {
    Text += static_cast<char>(0xC0 | (CodePoint >> 6));
    Text += static_cast<char>(0x80 | (CodePoint & 0x3F));
  } else {
    Text += static_cast<char>(0xE0 | (CodePoint >> 12));
    Text += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
    Text += static_cast<char>(0x80 | (CodePoint & 0x3F));
  }
  return Text;
}

// The system's iconv table is an independent account of Windows-1252. It
// leaves the five bytes that the code page does not define unmapped; Windows
// maps them to the control characters of the same code, and so does the key.
TEST(KeyConversion, AgreesWithIconvOnEveryCharacterOfTheBasicPlane) {
  iconv_t Converter = iconv_open("WINDOWS-1252", "UTF-8");
  ASSERT_NE(Converter, reinterpret_cast<iconv_t>(-1));
  int Mismatches = 0;
  for (char32_t CodePoint = 1; CodePoint < 0x10000; ++CodePoint) {
    if (CodePoint >= 0xD800 && CodePoint <= 0xDFFF) continue;
    std::string In = Utf8Of(CodePoint);
    char Out[8];
    char* InPointer = In.data();
    std::size_t InLeft = In.size();
    char* OutPointer = Out;
    std::size_t OutLeft = sizeof Out;
    std::optional<std::string> Expected;
    if (iconv(Converter, &InPointer, &InLeft, &OutPointer, &OutLeft) != static_cast<size_t>(-1)) {
      Expected = std::string(Out, OutPointer);
    }
    iconv(Converter, nullptr, nullptr, nullptr, nullptr);
    for (char32_t Undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
      if (CodePoint == Undefined) Expected = std::string(1, static_cast<char>(CodePoint));
    }
    if (KeyToWindows1252(In) != Expected && ++Mismatches <= 5) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(CodePoint);
    }
  }
  iconv_close(Converter);
  EXPECT_EQ(Mismatches, 0);
}

}  // namespace
}  // namespace quenmire
