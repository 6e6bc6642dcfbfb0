#pragma once
// A command that removes the original it has replaced first moves it to its
// hidden aside name (see AsideName.h) under the command's lock, checks it,
// and removes it. A kill, a crash or a power loss between the move and the
// removal leaves the file under that hidden name with its lock free. It is
// the user's file (the original, or a save that another program made under
// the name at that moment), so it is never removed: the next command in the
// folder puts it back under the name it had, beside the result, as if the
// command had been stopped just before the removal.

#include <functional>
#include <string>

#include "FileSystemCalls.h"

namespace quenmire {

// Puts back every file under an aside name in the folder FolderFd whose
// lock is free, when its name can be told from the folder's other names (a
// command's result, Name.qnm or Name, stands beside it) and that name is
// free. Calls PutBack with each name given back. An empty one (the
// reservation of the aside name, on a file system without rename flags,
// that a crash left before the move) whose file is back under its name, or
// whose result stands beside it, holds nothing: it is removed, and Removed
// called with its name. Nothing here fails a command; what cannot be put
// back or removed stays as it is.
void PutBackStaleOriginals(int FolderFd, const FileSystemCalls& Calls,
                           const std::function<void(const std::string& Name)>& PutBack,
                           const std::function<void(const std::string& Aside)>& Removed = {});

}  // namespace quenmire
