#pragma once

#include <string>

namespace quenmire::testing {

// The encrypted file for the key bytes KeyBytes (1 to 32 single-byte
// characters) and the plain contents Contents, computed with nettle's
// Serpent, independently of the program's engine: the blocks of key,
// contents and zero bytes, each encrypted on its own.
std::string ReferenceEncryptedFile(const std::string& KeyBytes, const std::string& Contents);

// Padding: the zero bytes that complete the last block of key + contents.
std::string ZeroPadding(std::size_t KeyLength, std::size_t ContentLength);

}  // namespace quenmire::testing
