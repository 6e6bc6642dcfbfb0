#pragma once
// nettle's Serpent in the program's byte convention, for whole texts: the key
// text zero-filled to 32 bytes, each 16-byte block and the key with the order
// of their 4-byte groups reversed, ECB. The independent expectation for the
// engine's results, the file format and the fuzz targets; it needs nothing
// but nettle.

#include <nettle/serpent.h>

#include <algorithm>
#include <cstdint>
#include <string>

// The encryption (or decryption) of Text, which must have whole blocks.
inline std::string NettleEcb(const std::string& KeyText, const std::string& Text, bool Decrypt) {
  std::uint8_t KeyBytes[32] = {};
  std::copy_n(KeyText.begin(), std::min<std::size_t>(KeyText.size(), 32), KeyBytes);
  std::uint8_t Reversed[32];
  for (int g = 0; g < 8; ++g) std::copy_n(KeyBytes + 4 * g, 4, Reversed + 28 - 4 * g);
  serpent_ctx Context;
  serpent256_set_key(&Context, Reversed);
  std::string Result(Text.size(), '\0');
  for (std::size_t Offset = 0; Offset + 16 <= Text.size(); Offset += 16) {
    std::uint8_t In[16], Out[16];
    for (int g = 0; g < 4; ++g) std::copy_n(Text.begin() + Offset + 4 * g, 4, In + 12 - 4 * g);
    if (Decrypt)
      serpent_decrypt(&Context, 16, Out, In);
    else
      serpent_encrypt(&Context, 16, Out, In);
    for (int g = 0; g < 4; ++g) std::copy_n(Out + 4 * g, 4, Result.begin() + Offset + 12 - 4 * g);
  }
  return Result;
}
