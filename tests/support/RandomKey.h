#pragma once
// Keys for the strength tests: characters drawn from '!'..'~' by the test's
// own generator, so that a fixed seed gives the same keys every run.

#include <random>
#include <string>

namespace quenmire::testing {

inline std::string RandomKey(std::mt19937& Generator, int Length) {
  std::uniform_int_distribution<int> Character('!', '~');
  std::string Key;
  for (int Index = 0; Index < Length; ++Index) Key.push_back(static_cast<char>(Character(Generator)));
  return Key;
}

}  // namespace quenmire::testing
