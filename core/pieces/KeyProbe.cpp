/*
 * Decrypts at most ProbeLength leading bytes under a candidate key and accepts the key when the
 * decrypted text starts with it.
 */
#include "core/pieces/KeyProbe.h"

#include <algorithm>
#include <cstddef>

#include "core/format/FormatFacts.h"
#include "engine/SecureWipe.h"

namespace quenmire {

bool ProbeAccepts(clsSerpent& Engine, std::span<const std::uint8_t> First, const std::string& Key) {
  std::string Probe(First.begin(), First.begin() + static_cast<std::ptrdiff_t>(
                                                       std::min(First.size(), ProbeLength)));
  std::string Result = Engine.DecryptString(Probe, Key, false);
  WipeOnExit<std::string> WipeProbe(Probe), WipeResult(Result);
  return Result.starts_with(Key);
}

}  // namespace quenmire
