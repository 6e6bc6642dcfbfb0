/*
 * Makes and parses the hidden names: a fixed prefix, 16 lowercase hex digits of a number, then a
 * caller's ending. TryFreeNames repeats a caller's attempt with fresh names while the name is
 * taken.
 */
#include "core/replace/HiddenName.h"

#include <cerrno>
#include <random>

namespace quenmire {

namespace {

constexpr std::string_view Prefix = ".quenmire-";
constexpr int NameDigitCount = 16;
constexpr int MostTries = 16;

}  // namespace

std::string HexDigits(std::uint64_t Number, int Count) {
  static const char Digits[] = "0123456789abcdef";
  std::string Text;
  // Most significant digit first. With Count 16 the shifts run from 60 down to 0, so 255 gives
  // fourteen zeros and then "ff".
  for (int Shift = 4 * (Count - 1); Shift >= 0; Shift -= 4) Text += Digits[(Number >> Shift) & 0xf];
  return Text;
}

bool IsLowerHex(std::string_view Text) {
  for (const char Digit : Text) {
    if (!((Digit >= '0' && Digit <= '9') || (Digit >= 'a' && Digit <= 'f'))) return false;
  }
  return true;
}

std::string HiddenName(std::uint64_t Number, std::string_view Ending) {
  std::string Name(Prefix);
  Name += HexDigits(Number, NameDigitCount);
  Name += Ending;
  return Name;
}

std::string RandomHiddenName(std::string_view Ending) {
  std::random_device Random;
  // random_device yields an unsigned int, so two draws are combined to fill 64 bits.
  const std::uint64_t Number = (std::uint64_t{Random()} << 32) ^ Random();
  return HiddenName(Number, Ending);
}

std::optional<HiddenNameParts> SplitHiddenName(std::string_view Name) {
  // The size is checked before substr reads the digits. The ending after them may be empty.
  if (!Name.starts_with(Prefix) || Name.size() < Prefix.size() + NameDigitCount) {
    return std::nullopt;
  }
  const std::string_view Digits = Name.substr(Prefix.size(), NameDigitCount);
  if (!IsLowerHex(Digits)) return std::nullopt;
  return HiddenNameParts{Digits, Name.substr(Prefix.size() + NameDigitCount)};
}

int TryFreeNames(std::string& Name, const std::function<std::string()>& Next,
                 const std::function<int(const std::string&)>& Try) {
  int Error = EEXIST;
  // Stops at the first result other than EEXIST (success or another error), or after 16 names.
  for (int Attempt = 0; Attempt < MostTries && Error == EEXIST; ++Attempt) {
    Name = Next();
    Error = Try(Name);
  }
  return Error;
}

}  // namespace quenmire
