#pragma once
// The originals that killed commands left under their aside names (see
// AsideName.h): the next command puts each back under the name it had.

#include <functional>
#include <string>

#include "core/FileSystemCalls.h"

namespace quenmire {

// A command moves the original it replaced to its aside name under its lock,
// checks it, and removes it; a kill, a crash or a power loss in between
// leaves it there, lock free. It is the user's file (the original, or a save
// another program made under the name at that moment), so it is never
// removed: it goes back beside the result, as if the command had stopped
// just before the removal.
//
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
