// The strength estimate of typed keys and its words.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/KeyStrength.h"

#include "tests/support/RandomKey.h"

namespace quenmire {
namespace {

using testing::RandomKey;

struct KeyCase {
  const char* What;
  std::string Key;
  bool Weak;
};

TEST(KeyStrength, KeysPeopleChooseAreWeakAndRandomOnesOf12OrMoreAreNot) {
  std::mt19937 Generator(20261213);
  std::vector<KeyCase> Cases = {
      {"a word", "password", true},
      {"a word with a year", "summer2024", true},
      {"a keyboard row", "qwertyuiop", true},
      {"a date", "2024-06-15", true},
      {"a repeated letter", std::string(32, 'a'), true},
      {"a name with digits", "michael1987", true},
      {"digits", "1234", true},
      {"one letter", "a", true},
      {"nothing", "", true},
  };
  // Several random keys of each length: none may fall on the wrong side.
  for (int Round = 0; Round < 5; ++Round) {
    Cases.push_back({"random, 8 characters", RandomKey(Generator, 8), true});
    Cases.push_back({"random, 12 characters", RandomKey(Generator, 12), false});
    Cases.push_back({"random, 16 characters", RandomKey(Generator, 16), false});
    Cases.push_back({"random, 32 characters", RandomKey(Generator, 32), false});
  }
  for (const KeyCase& Case : Cases) {
    const KeyStrength Strength = EstimateKeyStrength(Case.Key);
    EXPECT_EQ(Strength.Weak, Case.Weak) << Case.What << ": " << Case.Key << ", "
                                        << Strength.Guesses << " guesses";
    // Weak means under a year at 10^10 keys a second.
    EXPECT_EQ(Strength.Weak, Strength.Guesses < 1e10 * 365.25 * 86400) << Case.What;
  }
}

// Keys on both sides of the line, close to it: a line moved by a factor of
// two or more either way puts one of them on the wrong side. Their times are
// zxcvbn's guesses (as libzxcvbn gives them) at 10^10 a second.
TEST(KeyStrength, KeysNearTheLineOfAYearFallOnTheirSide) {
  const struct {
    const char* Key;
    const char* Words;
    bool Weak;
  } Cases[] = {
      {"x9f2k8q3m1zr", "about 5 months", true},    // 1.29e17 guesses, 149 days
      {"tq8vz3mwkdp4", "about 10 months", true},   // 2.57e17 guesses, 298 days
      {"tq8vz3mwkdp47", "about 2 years", false},   // 6.40e17 guesses, 740 days
      {"m4kq9z2x7vrp", "about 3 years", false},    // 1.06e18 guesses, 1,232 days
  };
  for (const auto& Case : Cases) {
    const KeyStrength Strength = EstimateKeyStrength(Case.Key);
    EXPECT_EQ(Strength.Weak, Case.Weak) << Case.Key;
    EXPECT_EQ(DescribeDuration(Strength.SecondsWithGraphicsCards), Case.Words) << Case.Key;
  }
}

TEST(KeyStrength, DescribesDurationsInWords) {
  const double Minute = 60, Hour = 3600, Day = 86400, Year = 365.25 * Day;
  const struct {
    double Seconds;
    const char* Words;
  } Cases[] = {
      {0, "less than a second"},
      {0.3, "less than a second"},
      {1, "about 1 second"},
      {42, "about 42 seconds"},
      {90, "about 2 minutes"},
      {3 * Hour, "about 3 hours"},
      {3 * Hour + 10 * Minute, "about 3 hours"},
      {23.9 * Hour, "about 1 day"},
      {5 * Day, "about 5 days"},
      {75 * Day, "about 2 months"},
      {Year, "about 1 year"},
      {200 * Year, "about 200 years"},
      {237 * Year, "about 240 years"},
      {31400 * Year, "about 31,000 years"},
      {4.2e6 * Year, "about 4 million years"},
      {7e9 * Year, "about 7 billion years"},
      {1e60, "more than a trillion years"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(DescribeDuration(Case.Seconds), Case.Words) << Case.Seconds;
  }
}

TEST(KeyStrength, WarningGivesTheTimeAndNeverTheKey) {
  const std::string Key = "summer2024";
  const KeyStrength Strength = EstimateKeyStrength(Key);
  const std::string Warning = WeakKeyWarning(Strength);
  EXPECT_EQ(Warning.find(Key), std::string::npos);
  EXPECT_TRUE(Warning.starts_with("this key could be guessed in " +
                                  DescribeDuration(Strength.Guesses / 1e10) +
                                  " by a computer with graphics cards;"))
      << Warning;
  EXPECT_TRUE(Warning.ends_with("a random key of 16 characters or more is safe; "
                                "`quenmire-cli keygen` makes one"))
      << Warning;
}

}  // namespace
}  // namespace quenmire
