#include "NettleEcb.h"

#include <nettle/serpent.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The engine's convention differs from nettle's little-endian one by the
// order of the 4-byte groups of key and block: reversed, the bytes inside
// each group kept.
void ReverseGroups(std::uint8_t* Bytes, std::size_t Count) {
  for (std::size_t Low = 0, High = Count - 4; Low < High; Low += 4, High -= 4) {
    std::swap_ranges(Bytes + Low, Bytes + Low + 4, Bytes + High);
  }
}

template <class Operation>
std::string EachBlock(const std::string& Key, const std::string& Text, Operation Run) {
  std::uint8_t KeyBytes[32] = {};
  std::memcpy(KeyBytes, Key.data(), std::min<std::size_t>(Key.size(), 32));
  ReverseGroups(KeyBytes, 32);
  serpent_ctx Context;
  serpent256_set_key(&Context, KeyBytes);
  std::string Result = Text;
  for (std::size_t Offset = 0; Offset + 16 <= Result.size(); Offset += 16) {
    std::uint8_t Block[16];
    std::memcpy(Block, Result.data() + Offset, 16);
    ReverseGroups(Block, 16);
    Run(&Context, 16, Block, Block);
    ReverseGroups(Block, 16);
    std::memcpy(Result.data() + Offset, Block, 16);
  }
  return Result;
}

}  // namespace

std::string NettleEcbEncrypt(const std::string& Key, const std::string& Text) {
  return EachBlock(Key, Text, serpent_encrypt);
}

std::string NettleEcbDecrypt(const std::string& Key, const std::string& Text) {
  return EachBlock(Key, Text, serpent_decrypt);
}
