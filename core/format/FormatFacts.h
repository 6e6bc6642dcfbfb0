#pragma once
// Facts of the encrypted file format that the commands, the window and the
// command-line program share.

#include <cstddef>
#include <string_view>

namespace quenmire {

// The name of an encrypted file is the plain file's name followed by this.
inline constexpr std::string_view EncryptedExtension = ".qnm";

// The longest key, in characters (one byte each once converted).
inline constexpr std::size_t MaxKeyLength = 32;

// The key test decrypts this much of an encrypted file: the key lies in its
// first 32 bytes.
inline constexpr std::size_t ProbeLength = 40;

}  // namespace quenmire
