#pragma once
// Facts of the encrypted file format that the commands, the window and the
// command-line program share: its names here, its layout in FileLayout.h.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/format/FileLayout.h"
#include "core/format/TextFunctions.h"

namespace quenmire {

// The name of an encrypted file is the plain file's name followed by this.
inline constexpr std::string_view EncryptedExtension = ".qnm";

// Whether Name (a file's name or path) is an encrypted file's.
inline bool IsEncryptedName(std::string_view Name) {
  return Name.ends_with(EncryptedExtension);
}

// The name of the encrypted file made from the file named Plain.
inline std::string EncryptedName(std::string_view Plain) {
  return std::string(Plain) + std::string(EncryptedExtension);
}

// The name of the file the encrypted file named Encrypted was made from
// (IsEncryptedName(Encrypted) holds).
inline std::string PlainName(std::string_view Encrypted) {
  return DelFromRight(std::string(EncryptedExtension), std::string(Encrypted));
}

}  // namespace quenmire
