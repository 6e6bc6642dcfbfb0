// The generated keys: length, characters, a new key each time, and every
// character as likely as any other.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "core/KeyGenerator.h"

namespace quenmire {
namespace {

TEST(KeyGenerator, Makes32PrintableCharactersWithoutSpaceNewEachTime) {
  std::set<std::string> Seen;
  for (int Round = 0; Round < 50; ++Round) {
    const std::string Key = GenerateStrongKey();
    ASSERT_EQ(Key.size(), 32u);
    for (const char Character : Key) {
      EXPECT_TRUE(Character >= '!' && Character <= '~') << static_cast<int>(Character);
    }
    EXPECT_TRUE(Seen.insert(Key).second) << "the same key twice";
  }
}

// A chi-square test over 94 characters: a generator with a modulo bias
// (byte % 94: the first 68 characters half again as likely) scores in the
// thousands here; a uniform one stays under 200 but about once in 10^10 runs.
TEST(KeyGenerator, DrawsEveryCharacterEquallyOften) {
  std::array<long, 94> Count{};
  const int Keys = 3000;
  for (int Round = 0; Round < Keys; ++Round) {
    for (const char Character : GenerateStrongKey()) ++Count.at(Character - '!');
  }
  const double Expected = Keys * 32.0 / 94;
  double ChiSquare = 0;
  for (const long Seen : Count) ChiSquare += (Seen - Expected) * (Seen - Expected) / Expected;
  EXPECT_LT(ChiSquare, 200) << "93 degrees of freedom";
}

}  // namespace
}  // namespace quenmire
