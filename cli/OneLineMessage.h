#pragma once

#include <string>

namespace quenmire {

// A message box text as one line: its lines, each without trailing blanks,
// joined by single blanks.
std::string OneLineMessage(const std::string& Message);

}  // namespace quenmire
