#pragma once

#include <optional>
#include <string>

namespace quenmire {

// Converts a key typed as UTF-8 into the single-byte Windows-1252 text the
// engine takes, one byte per character. Empty result: the key cannot be
// converted (invalid UTF-8, a character outside Windows-1252, or a NUL).
std::optional<std::string> KeyToWindows1252(const std::string& KeyUtf8);

}  // namespace quenmire
