/*
 * Builds and recognizes the hidden names of moved-aside files, whose digits are an FNV-1a hash of
 * the file's name so that a later command can work them out again from that name. A random aside
 * name's digits tell nothing.
 */
#include "core/replace/AsideName.h"

#include <cstdint>

#include "core/replace/HiddenName.h"

namespace quenmire {

namespace {

constexpr std::string_view AsideEnding = ".old";

// FNV-1a, 64 bits: not for secrecy, only to tell names apart.
std::uint64_t NameHash(std::string_view Name) {
  std::uint64_t Hash = 0xcbf29ce484222325u;
  for (const char Byte : Name) {
    // The cast makes bytes above 127 hash the same whether char is signed or not.
    Hash ^= static_cast<unsigned char>(Byte);
    Hash *= 0x100000001b3u;
  }
  return Hash;
}

}  // namespace

std::string HiddenNameFor(std::string_view FileName, std::string_view Ending) {
  return HiddenName(NameHash(FileName), Ending);
}

std::string AsideNameFor(std::string_view Name) {
  return HiddenNameFor(Name, AsideEnding);
}

std::string RandomAsideName() {
  return RandomHiddenName(AsideEnding);
}

std::string NameDigits(std::string_view Name) {
  return HexDigits(NameHash(Name), 16);
}

bool IsAsideName(std::string_view Name) {
  // Any digits pass, but the ending must be exactly ".old".
  const auto Parts = SplitHiddenName(Name);
  return Parts && Parts->Ending == AsideEnding;
}

}  // namespace quenmire
