#include "TemporaryName.h"

#include <cstdint>
#include <random>

#include "AsideName.h"

namespace quenmire {

namespace {

constexpr std::string_view Prefix = ".quenmire-";
constexpr std::string_view Suffix = ".tmp";
constexpr std::size_t FileDigits = 16;
constexpr std::size_t RandomDigits = 8;
constexpr char Digits[] = "0123456789abcdef";

bool AllLowerHex(std::string_view Text) {
  for (const char Digit : Text) {
    if (!((Digit >= '0' && Digit <= '9') || (Digit >= 'a' && Digit <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::string TemporaryNameFor(std::string_view FileName) {
  std::random_device Random;
  const std::uint32_t Number = Random();
  std::string Name(Prefix);
  Name += NameDigits(FileName);
  Name += '-';
  for (int Shift = 28; Shift >= 0; Shift -= 4) Name += Digits[(Number >> Shift) & 0xf];
  Name += Suffix;
  return Name;
}

std::optional<std::string> TemporaryFileDigits(std::string_view Name) {
  if (Name.size() != Prefix.size() + FileDigits + 1 + RandomDigits + Suffix.size() ||
      !Name.starts_with(Prefix) || !Name.ends_with(Suffix) ||
      Name[Prefix.size() + FileDigits] != '-') {
    return std::nullopt;
  }
  const std::string_view File = Name.substr(Prefix.size(), FileDigits);
  const std::string_view Random = Name.substr(Prefix.size() + FileDigits + 1, RandomDigits);
  if (!AllLowerHex(File) || !AllLowerHex(Random)) return std::nullopt;
  return std::string(File);
}

bool IsOlderTemporaryName(std::string_view Name) {
  return Name.size() == Prefix.size() + FileDigits + Suffix.size() && Name.starts_with(Prefix) &&
         Name.ends_with(Suffix) && AllLowerHex(Name.substr(Prefix.size(), FileDigits));
}

}  // namespace quenmire
