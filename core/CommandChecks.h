#pragma once

#include <optional>
#include <string>

#include "core/CommandMessages.h"
#include "core/FileCommands.h"
#include "core/FileSystemCalls.h"

namespace quenmire {

// The checks every command makes before it touches anything, in this order:
// a path is given, it names an ordinary file, a key is given, the key has at
// most MaxKeyLength characters that Windows-1252 can encode. Returns the
// refusal, or nothing with KeyBytes set to the key's single-byte text.
std::optional<CommandResult> CheckCommandInput(CommandKind Kind, const std::string& Path,
                                               const std::string& Key, const FileSystemCalls& Calls,
                                               std::string& KeyBytes);

// The key checks alone, for a command without a file (standard input):
// a key is given, with at most MaxKeyLength characters that Windows-1252
// can encode.
std::optional<CommandResult> CheckKeyInput(CommandKind Kind, const std::string& Key,
                                           std::string& KeyBytes);

// Refuses a target name that is taken in any form (file, folder, link, even
// a dangling one), or that cannot be checked.
std::optional<CommandResult> CheckTargetFree(const std::string& TargetPath, const std::string& Path,
                                             const FileSystemCalls& Calls);

}  // namespace quenmire
