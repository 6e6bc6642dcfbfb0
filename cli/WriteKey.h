#pragma once

#include <optional>
#include <string>

namespace quenmire {

// keygen: makes a strong key and writes it with a newline to standard
// output, or to File, created with mode 0600 (an existing file, a link
// included, is refused). Returns the exit status; a failure has its message
// on standard error and leaves no file behind.
int WriteNewKey(const std::optional<std::string>& File);

}  // namespace quenmire
