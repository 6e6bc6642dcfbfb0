/*
 * Builds the expected encrypted file with nettle alone: the key, the contents and zero padding up
 * to whole 16-byte blocks, all encrypted block by block.
 */
#include "tests/support/NettleReference.h"

#include "tests/support/NettleEcb.h"

namespace quenmire::testing {

std::string ZeroPadding(std::size_t KeyLength, std::size_t ContentLength) {
  const std::size_t Length = KeyLength + ContentLength;
  // With a key of 16 bytes and contents of 70, the total is 86 and needs 10 zeros; an aligned
  // total gives 0 zeros, not 16.
  return std::string((16 - Length % 16) % 16, '\0');
}

std::string ReferenceEncryptedFile(const std::string& KeyBytes, const std::string& Contents) {
  return NettleEcb(KeyBytes, KeyBytes + Contents + ZeroPadding(KeyBytes.size(), Contents.size()),
                   false);
}

}  // namespace quenmire::testing
