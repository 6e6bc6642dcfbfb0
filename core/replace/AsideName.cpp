#include "AsideName.h"

#include <cstdint>

#include "HiddenName.h"

namespace quenmire {

namespace {

constexpr std::string_view AsidePrefix = ".quenmire-";
constexpr std::string_view AsideSuffix = ".old";
constexpr std::size_t AsideDigits = 16;

// FNV-1a, 64 bits: not for secrecy, only to tell names apart.
std::uint64_t NameHash(std::string_view Name) {
  std::uint64_t Hash = 0xcbf29ce484222325u;
  for (const char Byte : Name) {
    Hash ^= static_cast<unsigned char>(Byte);
    Hash *= 0x100000001b3u;
  }
  return Hash;
}

}  // namespace

std::string AsideNameFor(std::string_view Name) {
  return HiddenName(NameHash(Name), AsideSuffix);
}

std::string NameDigits(std::string_view Name) {
  return HiddenName(NameHash(Name), "").substr(AsidePrefix.size());
}

bool IsAsideName(std::string_view Name) {
  if (Name.size() != AsidePrefix.size() + AsideDigits + AsideSuffix.size() ||
      !Name.starts_with(AsidePrefix) || !Name.ends_with(AsideSuffix)) {
    return false;
  }
  for (const char Digit : Name.substr(AsidePrefix.size(), AsideDigits)) {
    if (!((Digit >= '0' && Digit <= '9') || (Digit >= 'a' && Digit <= 'f'))) return false;
  }
  return true;
}

}  // namespace quenmire
