#pragma once
// The stream commands with the system calls they use made explicit, so that
// tests can watch or change what they do to files and descriptors.
// CatFile, EncryptStream and DecryptStream pass SystemCalls().

#include <string>

#include "core/FileCommands.h"
#include "core/FileSystemCalls.h"

namespace quenmire {

CommandResult CatFileWith(const std::string& Path, const std::string& Key, int OutFd,
                          const CommandHooks& Hooks, const FileSystemCalls& Calls);
CommandResult EncryptStreamWith(int InFd, int OutFd, const std::string& Key,
                                const CommandHooks& Hooks, const FileSystemCalls& Calls);
CommandResult DecryptStreamWith(int InFd, int OutFd, const std::string& Key,
                                const CommandHooks& Hooks, const FileSystemCalls& Calls);

}  // namespace quenmire
