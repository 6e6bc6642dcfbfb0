#pragma once
// The test of a key on the first bytes of an encrypted file, before anything
// is written: the text begins with the key it was encrypted under.

#include <cstdint>
#include <span>
#include <string>

#include "engine/clsSerpent.h"

namespace quenmire {

// True when the first ProbeLength bytes of First (all of it, if shorter)
// decrypt under Key to a text that begins with Key.
bool ProbeAccepts(clsSerpent& Engine, std::span<const std::uint8_t> First, const std::string& Key);

}  // namespace quenmire
