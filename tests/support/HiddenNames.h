#pragma once
// The hidden names the commands give files, computed here on their own
// (FNV-1a, 64 bits, of the file's name, in 16 lowercase hex digits), to
// check the commands' names and to make the leftovers of a killed command.

#include <cstdint>
#include <cstdio>
#include <string>

namespace quenmire::testing {

inline std::string FileNameDigits(const std::string& Name) {
  std::uint64_t Hash = 14695981039346656037ull;
  for (const char Byte : Name) {
    Hash = (Hash ^ static_cast<unsigned char>(Byte)) * 1099511628211ull;
  }
  char Text[17];
  std::snprintf(Text, sizeof Text, "%016llx", static_cast<unsigned long long>(Hash));
  return Text;
}

// A temporary name made for a result of the file FileName; Random: 8 hex digits.
inline std::string TemporaryNameOf(const std::string& FileName,
                                   const std::string& Random = "0badcafe") {
  return ".quenmire-" + FileNameDigits(FileName) + "-" + Random + ".tmp";
}

}  // namespace quenmire::testing
