#pragma once

#include <string>

namespace quenmire {

// Characters in a generated key, and the characters they are drawn from:
// the printable ASCII characters without the space, '!' to '~'.
inline constexpr int GeneratedKeyLength = 32;
inline constexpr char FirstKeyCharacter = '!';
inline constexpr char LastKeyCharacter = '~';

// A key of GeneratedKeyLength characters drawn uniformly and independently
// from FirstKeyCharacter..LastKeyCharacter with the kernel's random source
// (about 209 bits). Throws std::system_error when the random source fails:
// never a weaker key.
std::string GenerateStrongKey();

}  // namespace quenmire
