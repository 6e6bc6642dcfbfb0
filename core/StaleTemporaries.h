#pragma once
// What a command that ended without cleaning up left behind: where a file
// system has no unnamed files, the result is written under a hidden
// temporary name (".quenmire-" + 16 hex digits + ".tmp") held under an
// exclusive flock while the command writes it. A kill, a crash or a power
// loss leaves that file with its lock free. Such a file is never the only
// copy of anything: the original keeps its name until the result has its
// own. So the next command in the folder removes it.

#include <functional>
#include <string>
#include <string_view>

#include "FileSystemCalls.h"

namespace quenmire {

// True for exactly the names NewFile gives its hidden temporary files.
bool IsTemporaryName(std::string_view Name);

// Removes from the folder FolderFd every file with a temporary name whose
// lock it can take: a regular file (links are not followed) that is still
// the same file under that name once the lock is held. A file whose lock is
// held (a command running now, in this process or another) stays. Calls
// Removed with each name removed. Nothing here fails a command: a folder
// that cannot be read, or a file that cannot be opened, locked or removed,
// is left as it is.
void RemoveStaleTemporaries(int FolderFd, const FileSystemCalls& Calls,
                            const std::function<void(const std::string& Name)>& Removed);

// The path of Name in Folder, the folder of a command's file Path, written
// as Path writes it (a bare name for a bare name).
std::string JoinedPath(const std::string& Path, const std::string& Folder, const std::string& Name);

// Takes the exclusive lock that marks the hidden temporary file Fd, made
// under Name in FolderFd, as in use, and checks that the name still leads to
// it (a command that started meanwhile may have taken it for a stale one and
// removed it). Returns 0 when the file is held; ENOENT when the name has gone
// to a sweep (make another); another errno when the file system offers no
// locks (the file is then written without one, and no sweep removes it).
int HoldTemporary(int FolderFd, const std::string& Name, int Fd, const FileSystemCalls& Calls);

}  // namespace quenmire
