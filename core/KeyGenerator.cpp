#include "core/KeyGenerator.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <system_error>

#include "engine/SecureWipe.h"

namespace quenmire {

namespace {

constexpr unsigned Choices = LastKeyCharacter - FirstKeyCharacter + 1;  // 94
// Random bytes at or above this are thrown away: below it, every character
// is reached by the same number of byte values (no modulo bias).
constexpr unsigned Accepted = 256 / Choices * Choices;  // 188

// Fills Buffer from getrandom(), which blocks only until the kernel's pool
// is first seeded.
void FillRandom(unsigned char* Buffer, std::size_t Size) {
  std::size_t Done = 0;
  while (Done < Size) {
    const ssize_t Got = getrandom(Buffer + Done, Size - Done, 0);
    if (Got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "the kernel's random source failed");
    }
    if (Got == 0) {
      throw std::system_error(EIO, std::generic_category(), "the kernel's random source failed");
    }
    Done += static_cast<std::size_t>(Got);
  }
}

}  // namespace

std::string GenerateStrongKey() {
  std::string Key;
  Key.reserve(GeneratedKeyLength);
  unsigned char Bytes[64];
  try {
    while (Key.size() < GeneratedKeyLength) {
      FillRandom(Bytes, sizeof Bytes);
      for (const unsigned char Byte : Bytes) {
        if (Byte < Accepted && Key.size() < GeneratedKeyLength) {
          Key.push_back(static_cast<char>(FirstKeyCharacter + Byte % Choices));
        }
      }
    }
  } catch (...) {
    SecureWipe(Bytes, sizeof Bytes);
    SecureWipe(Key);
    throw;
  }
  SecureWipe(Bytes, sizeof Bytes);
  return Key;
}

}  // namespace quenmire
