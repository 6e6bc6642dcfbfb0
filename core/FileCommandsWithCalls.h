#pragma once
// The file commands with the system calls they use and the size of the
// pieces they read made explicit, so that tests can make a chosen call fail,
// change the file at a chosen moment, or cut a file into tiny pieces.
// EncryptFile and DecryptFile pass SystemCalls() and DefaultChunkSize.

#include <cstddef>
#include <string>

#include "FileCommands.h"
#include "FileSystemCalls.h"

namespace quenmire {

// Bytes read, ciphered and written at a time: memory stays bounded by a few
// of these whatever the size of the file.
inline constexpr std::size_t DefaultChunkSize = std::size_t{4} << 20;

CommandResult EncryptFileWith(const std::string& Path, const std::string& Key,
                              const CommandHooks& Hooks, const FileSystemCalls& Calls,
                              std::size_t ChunkSize = DefaultChunkSize);
CommandResult RekeyFileWith(const std::string& Path, const std::string& OldKey,
                            const std::string& NewKey, const CommandHooks& Hooks,
                            const FileSystemCalls& Calls, std::size_t ChunkSize = DefaultChunkSize);
CommandResult DecryptFileWith(const std::string& Path, const std::string& Key,
                              const CommandHooks& Hooks, const FileSystemCalls& Calls,
                              std::size_t ChunkSize = DefaultChunkSize);

}  // namespace quenmire
