#pragma once
// The one pattern of the hidden names the commands give files in a user's
// folder: ".quenmire-" + 16 lowercase hex digits + an ending that says what
// the file is (".old": an original on its way out, see AsideName.h; "-" + 8
// hex digits + ".tmp": a command's result, see TemporaryName.h). Hidden, so
// that one a crash left behind is no ordinary file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quenmire {

// Count lowercase hex digits that write the low 4 * Count bits of Number.
std::string HexDigits(std::uint64_t Number, int Count);

// True when Text is all lowercase hex digits.
bool IsLowerHex(std::string_view Text);

// The hidden name whose 16 digits write Number.
std::string HiddenName(std::uint64_t Number, std::string_view Ending);

// A hidden name with random digits.
std::string RandomHiddenName(std::string_view Ending);

// A name of the pattern, taken apart: its 16 digits and the ending after them.
struct HiddenNameParts {
  std::string_view Digits;
  std::string_view Ending;
};
// None for a name that is not of the pattern.
std::optional<HiddenNameParts> SplitHiddenName(std::string_view Name);

// Tries new names until one is free: Try(Name) with each name Next makes, at
// most 16, for as long as Try finds the name taken (EEXIST). Name holds the
// last name tried. Returns Try's last result (0 or an errno).
int TryFreeNames(std::string& Name, const std::function<std::string()>& Next,
                 const std::function<int(const std::string&)>& Try);

}  // namespace quenmire
