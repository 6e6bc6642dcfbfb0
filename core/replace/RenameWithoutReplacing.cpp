#include "core/replace/RenameWithoutReplacing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace quenmire {

namespace {

// The errors by which renameat2 says that the file system (or the kernel)
// has no RENAME_NOREPLACE.
bool NoRenameFlag(int Error) {
  return Error == EINVAL || Error == ENOSYS;
}

// The errors by which linkat says that the file system has no hard links
// (FAT, exFAT, some FUSE and network file systems).
bool NoHardLinks(int Error) {
  return Error == EPERM || Error == ENOSYS || Error == EOPNOTSUPP;
}

// True while Name in the folder is the empty file Held (as fstat gave it).
bool IsStillReservation(int FolderFd, const char* Name, const struct stat& Held,
                        const FileSystemCalls& Calls) {
  struct stat Named {};
  if (Calls.FStatAt(FolderFd, Name, &Named, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return S_ISREG(Named.st_mode) && Held.st_dev == Named.st_dev && Held.st_ino == Named.st_ino &&
         Held.st_size == 0 && Named.st_size == 0;
}

int RenameOverReservation(int FolderFd, const char* From, const char* To,
                          const FileSystemCalls& Calls) {
  const int Reserved =
      Calls.OpenAt(FolderFd, To, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0);
  if (Reserved < 0) return errno;
  struct stat Held {};
  const int Status = Calls.FStat(Reserved, &Held) == 0 ? 0 : errno;
  // Closed before the rename (an empty file: nothing to lose): a FUSE file
  // system renames over an open file in two steps, hiding it first.
  Calls.Close(Reserved);
  // Left as it is: without its status it cannot be told from a file put there since.
  if (Status != 0) return Status;
  if (!IsStillReservation(FolderFd, To, Held, Calls)) {
    // Someone removed or replaced it: what stands there now is theirs.
    return EEXIST;
  }
  if (Calls.Rename(FolderFd, From, To) != 0) {
    const int Error = errno;
    if (IsStillReservation(FolderFd, To, Held, Calls)) Calls.UnlinkAt(FolderFd, To);
    return Error;
  }
  return 0;
}

// Some FUSE mounts (rclone) answer linkat with EIO for lack of hard links.
// Where From is still there and To still free, the link made nothing, and
// the reservation way is as safe after a real failure as after a refusal:
// its own calls fail and stop the naming where the disk really fails.
bool LinkRefusedAsFailure(int FolderFd, const char* From, const char* To, int Error,
                          const FileSystemCalls& Calls) {
  if (Error != EIO) return false;
  struct stat Status {};
  return Calls.FStatAt(FolderFd, From, &Status, AT_SYMLINK_NOFOLLOW) == 0 &&
         Calls.FStatAt(FolderFd, To, &Status, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// Linked tells a failure of the link from one of the removal after it.
int LinkAndRemove(int FolderFd, const char* From, const char* To, const FileSystemCalls& Calls,
                  bool& Linked) {
  Linked = false;
  if (Calls.LinkAt(FolderFd, From, FolderFd, To, 0) != 0) return errno;
  Linked = true;
  if (Calls.UnlinkAt(FolderFd, From) != 0) {
    const int Error = errno;
    Calls.UnlinkAt(FolderFd, To);  // the link just made: back to the state before
    return Error;
  }
  return 0;
}

}  // namespace

int RenameWithoutReplacing(int FolderFd, const std::string& From, const std::string& To,
                           RenameWays Ways, const FileSystemCalls& Calls) {
  if (Calls.RenameNoReplace(FolderFd, From.c_str(), To.c_str()) == 0) return 0;
  if (const int Error = errno; !NoRenameFlag(Error)) return Error;
  if (Ways == RenameWays::All) {
    bool Linked = false;
    const int Error = LinkAndRemove(FolderFd, From.c_str(), To.c_str(), Calls, Linked);
    if (Error == 0 || Linked) return Error;
    if (!NoHardLinks(Error) &&
        !LinkRefusedAsFailure(FolderFd, From.c_str(), To.c_str(), Error, Calls)) {
      return Error;
    }
  }
  return RenameOverReservation(FolderFd, From.c_str(), To.c_str(), Calls);
}

}  // namespace quenmire
