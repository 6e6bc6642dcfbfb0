#pragma once
// The hidden names the commands give files in a user's folder:
// ".quenmire-" + 16 lowercase hex digits + an ending that says what the file
// is (".old": an original on its way out; a command's result has a longer
// ending, see TemporaryName.h). Hidden, so that one a crash left behind is no
// ordinary file.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace quenmire {

// The hidden name whose digits write Number.
inline std::string HiddenName(std::uint64_t Number, std::string_view Ending) {
  static const char Digits[] = "0123456789abcdef";
  std::string Name = ".quenmire-";
  for (int Shift = 60; Shift >= 0; Shift -= 4) Name += Digits[(Number >> Shift) & 0xf];
  Name += Ending;
  return Name;
}

// A hidden name with random digits.
inline std::string RandomHiddenName(std::string_view Ending) {
  std::random_device Random;
  const std::uint64_t Number = (std::uint64_t{Random()} << 32) ^ Random();
  return HiddenName(Number, Ending);
}

}  // namespace quenmire
