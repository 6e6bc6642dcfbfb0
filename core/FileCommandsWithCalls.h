#pragma once
// The file commands with the system calls they use made explicit, so that
// tests can make a chosen call fail. EncryptFile and DecryptFile pass
// SystemCalls().

#include <string>

#include "FileCommands.h"
#include "FileSystemCalls.h"

namespace quenmire {

CommandResult EncryptFileWith(const std::string& Path, const std::string& Key,
                              const CommandHooks& Hooks, const FileSystemCalls& Calls);
CommandResult DecryptFileWith(const std::string& Path, const std::string& Key,
                              const CommandHooks& Hooks, const FileSystemCalls& Calls);

}  // namespace quenmire
