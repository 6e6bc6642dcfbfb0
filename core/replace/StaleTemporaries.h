#pragma once
// The hidden temporary files (see TemporaryName.h) that killed commands
// left: which may go and which must stay, and the lock that tells a
// temporary in use from a stale one.

#include <functional>
#include <string>
#include <string_view>

#include "core/FileSystemCalls.h"

namespace quenmire {

// True for exactly the names of the commands' temporary files, today's and
// older versions'.
bool IsTemporaryName(std::string_view Name);

// A temporary is held under an exclusive flock while a command writes it (a
// rekey also gives its complete result such a name before it replaces the
// original); a kill, a crash or a power loss leaves it with its lock free.
// It is removed only when it cannot be the only whole copy of a file: when
// the name of the file it belongs to, or of a result made from that file,
// holds a whole file. Any other stays and is reported: the user's file may
// be in it alone (a rekey interrupted between its steps on a file system
// that does not replace a name in one step), and an older version's name
// tells no file.
//
// Looks at every file with a temporary name in the folder FolderFd whose
// lock it can take: a regular file (links are not followed) that is still
// the same file under that name once the lock is held. It is closed, then
// removed when its file is whole in the folder (Removed is called with its
// name), else left in place (Left is called with its name). A file whose lock is held
// (a command running now, in this process or another) is not looked at.
// Nothing here fails a command: a folder that cannot be read, or a file that
// cannot be opened, locked or removed, is left as it is.
void RemoveStaleTemporaries(int FolderFd, const FileSystemCalls& Calls,
                            const std::function<void(const std::string& Name)>& Removed,
                            const std::function<void(const std::string& Name)>& Left = {});

// The path of Name in Folder, the folder of a command's file Path, written
// as Path writes it (a bare name for a bare name).
std::string JoinedPath(const std::string& Path, const std::string& Folder, const std::string& Name);

// Takes the exclusive lock that marks the hidden temporary file Fd, made
// under Name in FolderFd, as in use, and checks that the name still leads to
// it (a command that started meanwhile may have taken it for a stale one and
// removed it). Returns 0 when the file is held; ENOENT when the name has gone
// to a sweep (make another); another errno when the file system offers no
// locks (the file is then written without one, and no sweep removes it).
int LockNewTemporary(int FolderFd, const std::string& Name, int Fd, const FileSystemCalls& Calls);

}  // namespace quenmire
