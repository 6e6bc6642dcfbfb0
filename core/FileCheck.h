#pragma once
// PUBLIC INTERFACE; implemented by the core helper.

#include <string>

namespace quenmire {

// True for an ordinary file: a regular file (not a folder, link, device or
// socket) whose name does not start with "." (not hidden).
bool IsOrdinaryFile(const std::string& Path);

}  // namespace quenmire
