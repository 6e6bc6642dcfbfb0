#include "NettleReference.h"

#include <nettle/serpent.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quenmire::testing {

namespace {

// The program's byte convention differs from nettle's little-endian one by
// the order of the 4-byte groups: reversed, the bytes inside each group kept.
void ReverseGroups(std::uint8_t* Bytes, std::size_t Count) {
  for (std::size_t Low = 0, High = Count - 4; Low < High; Low += 4, High -= 4) {
    std::swap_ranges(Bytes + Low, Bytes + Low + 4, Bytes + High);
  }
}

}  // namespace

std::string ZeroPadding(std::size_t KeyLength, std::size_t ContentLength) {
  const std::size_t Length = KeyLength + ContentLength;
  return std::string((16 - Length % 16) % 16, '\0');
}

std::string ReferenceEncryptedFile(const std::string& KeyBytes, const std::string& Contents) {
  std::uint8_t Key[32] = {};
  std::memcpy(Key, KeyBytes.data(), std::min<std::size_t>(KeyBytes.size(), 32));
  ReverseGroups(Key, 32);
  serpent_ctx Context;
  serpent_set_key(&Context, 32, Key);

  std::string Text = KeyBytes + Contents + ZeroPadding(KeyBytes.size(), Contents.size());
  for (std::size_t Offset = 0; Offset < Text.size(); Offset += 16) {
    std::uint8_t Block[16];
    std::memcpy(Block, Text.data() + Offset, 16);
    ReverseGroups(Block, 16);
    serpent_encrypt(&Context, 16, Block, Block);
    ReverseGroups(Block, 16);
    std::memcpy(Text.data() + Offset, Block, 16);
  }
  return Text;
}

}  // namespace quenmire::testing
