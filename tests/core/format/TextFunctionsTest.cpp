#include <gtest/gtest.h>

#include "core/format/FormatFacts.h"
#include "core/format/TextFunctions.h"

namespace quenmire {
namespace {

TEST(ReverseString, ReversesCharacters) {
  EXPECT_EQ(ReverseString(""), "");
  EXPECT_EQ(ReverseString("abc"), "cba");
  EXPECT_EQ(ReverseString(std::string("a\0b", 3)), std::string("b\0a", 3));
}

struct DelCase {
  const char* Chars;
  const char* Line;
  const char* Expected;
};

void PrintTo(const DelCase& Case, std::ostream* Out) {
  *Out << '"' << Case.Chars << "\", \"" << Case.Line << '"';
}

class DelFromLeftCases : public ::testing::TestWithParam<DelCase> {};

TEST_P(DelFromLeftCases, DropsShortestLeadingPartHoldingTheCharacters) {
  const DelCase& Case = GetParam();
  EXPECT_EQ(DelFromLeft(Case.Chars, Case.Line), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DelFromLeftCases,
    ::testing::Values(DelCase{"ab", "xabz", "z"},
                      DelCase{"ab", "xaybz", "xaybz"},  // in order but not a substring
                      DelCase{"", "line", "line"}, DelCase{"ab", "", ""},
                      DelCase{"AB", "xabz", "xabz"},  // case-sensitive
                      DelCase{"ab", "abab", "ab"},    // only the first occurrence goes
                      // The walk takes each character's first occurrence, so an
                      // earlier "a" counts although "ab" stands further on.
                      DelCase{"ab", "a_ab_z", "_z"}, DelCase{"abc", "abc", ""}));

class DelFromRightCases : public ::testing::TestWithParam<DelCase> {};

TEST_P(DelFromRightCases, DropsShortestTrailingPartHoldingTheCharacters) {
  const DelCase& Case = GetParam();
  EXPECT_EQ(DelFromRight(Case.Chars, Case.Line), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DelFromRightCases,
    ::testing::Values(DelCase{".qnm", "C:\\Data\\report.doc.qnm", "C:\\Data\\report.doc"},
                      DelCase{".qnm", "/home/u/report.doc", "/home/u/report.doc"},
                      DelCase{".qnm", "a.qnm.qnm", "a.qnm"},  // one layer per call
                      DelCase{".qnm", "a.QNM", "a.QNM"}, DelCase{".qnm", ".qnm", ""},
                      DelCase{".qnm", "/d/\xC3\xA9t\xC3\xA9.qnm", "/d/\xC3\xA9t\xC3\xA9"},
                      DelCase{"ab", "zaxab", "zax"}, DelCase{"", "line", "line"}));

// The name rule of Decrypt: a name that ends in the extension loses it once,
// whatever else it holds.
TEST(PlainName, DropsTheExtensionOnceFromTheEnd) {
  const struct {
    const char* Encrypted;
    const char* Plain;
  } Cases[] = {{"report.doc.qnm", "report.doc"},
               {"a.qnm.qnm", "a.qnm"},
               {".qnm", ""},
               {"dir.qnm/x.qnm", "dir.qnm/x"},
               {"q.n.m.qnm", "q.n.m"},
               {"\xC3\xA9t\xC3\xA9.qnm", "\xC3\xA9t\xC3\xA9"}};
  for (const auto& Case : Cases) EXPECT_EQ(PlainName(Case.Encrypted), Case.Plain) << Case.Encrypted;
}

}  // namespace
}  // namespace quenmire
