#pragma once
// The file commands with the system calls they use and the size of the
// pieces they read made explicit, so that tests can make a chosen call fail,
// change the file at a chosen moment, or cut a file into tiny pieces.
// EncryptFile and DecryptFile pass SystemCalls() and DefaultPieceLength.

#include <cstddef>
#include <string>

#include "core/FileCommands.h"
#include "core/FileSystemCalls.h"
#include "core/pieces/PiecePass.h"

namespace quenmire {

CommandResult EncryptFileWith(const std::string& Path, const std::string& Key,
                              const CommandHooks& Hooks, const FileSystemCalls& Calls,
                              std::size_t PieceLength = DefaultPieceLength);
CommandResult RekeyFileWith(const std::string& Path, const std::string& OldKey,
                            const std::string& NewKey, const CommandHooks& Hooks,
                            const FileSystemCalls& Calls,
                            std::size_t PieceLength = DefaultPieceLength);
CommandResult DecryptFileWith(const std::string& Path, const std::string& Key,
                              const CommandHooks& Hooks, const FileSystemCalls& Calls,
                              std::size_t PieceLength = DefaultPieceLength);

}  // namespace quenmire
