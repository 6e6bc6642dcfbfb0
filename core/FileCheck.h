#pragma once

#include <string>

#include "core/FileSystemCalls.h"

namespace quenmire {

// True for an ordinary file: a regular file (not a folder, link, device or
// socket) whose name does not start with "." (not hidden).
bool IsOrdinaryFile(const std::string& Path, const FileSystemCalls& Calls = SystemCalls());

}  // namespace quenmire
