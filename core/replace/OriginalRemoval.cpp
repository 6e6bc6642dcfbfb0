#include "core/replace/OriginalRemoval.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/replace/AsideName.h"
#include "core/replace/HiddenName.h"
#include "core/replace/RenameWithoutReplacing.h"
#include "core/replace/SignalCleanup.h"

namespace quenmire {

namespace {

// The times are left out: a rename sets the change time on most file
// systems and the modification time on some (fusefat). What they would
// catch, a write between the last full check and the move, is no different
// from a write between the move and the removal.
bool SameFileAsRead(const struct stat& Read, const struct stat& Now) {
  return S_ISREG(Now.st_mode) && Read.st_dev == Now.st_dev && Read.st_ino == Now.st_ino &&
         Read.st_size == Now.st_size;
}

// The errors by which a rename says that the file system cannot do it.
bool CannotMove(int Error) {
  return Error == EINVAL || Error == ENOSYS || Error == EPERM || Error == EOPNOTSUPP;
}

OriginalRemoval Ended(OriginalRemoval::End Outcome, int Error = 0) {
  OriginalRemoval Result;
  Result.Outcome = Outcome;
  Result.Error = Error;
  return Result;
}

// The same, for a file system that gives a renamed file another inode
// number (rclone numbers files by their path, and shows a file it has just
// renamed with the time of the rename for a moment): only the size can
// tell. The file was found unchanged one call before its move.
bool SameFileAsReadRenumbered(const struct stat& Read, const struct stat& Now) {
  return S_ISREG(Now.st_mode) && Read.st_dev == Now.st_dev && Read.st_size == Now.st_size;
}

// Without a rename: the file is checked and removed by name. A file put
// under the name between the two calls would be removed.
OriginalRemoval RemoveByName(OpenedFile& File, const FileSystemCalls& Calls) {
  if (!File.Unchanged()) return Ended(OriginalRemoval::End::Changed);
  File.CloseFile();
  if (Calls.UnlinkAt(File.FolderFd(), File.Parts().Name.c_str()) != 0) {
    return Ended(OriginalRemoval::End::Failed, errno);
  }
  return Ended(OriginalRemoval::End::Removed);
}

}  // namespace

OriginalRemoval RemoveOriginal(OpenedFile& File, const FileSystemCalls& Calls,
                               const std::function<bool()>& RenameRenumbers) {
  if (!File.Unchanged()) return Ended(OriginalRemoval::End::Changed);
  const int FolderFd = File.FolderFd();
  const std::string& Name = File.Parts().Name;
  // No cleanup signal ends the program while the file is under the hidden name.
  CleanupSignalsBlocked Blocked;

  // Held while the file is aside: a sweep by another command leaves a locked
  // file alone. Where the file system has no locks, that sweep may put the
  // file back meanwhile, and this command then finds it gone (changed).
  Calls.Flock(File.FileFd(), LOCK_EX | LOCK_NB);
  // First the name that tells the next command where to put the file back
  // should this one end before the removal; a random one if that is taken.
  const auto MoveAside = [&](const std::string& Aside) {
    return RenameWithoutReplacing(FolderFd, Name, Aside, RenameWays::WithoutLink, Calls);
  };
  std::string Aside = AsideNameFor(Name);
  int Error = MoveAside(Aside);
  if (Error == EEXIST) Error = TryFreeNames(Aside, RandomAsideName, MoveAside);
  // The name is gone: the file was moved or removed meanwhile.
  if (Error == ENOENT) return Ended(OriginalRemoval::End::Changed);
  if (CannotMove(Error)) return RemoveByName(File, Calls);
  if (Error != 0) return Ended(OriginalRemoval::End::Failed, Error);

  OriginalRemoval Result;
  struct stat Moved {};
  if (Calls.FStatAt(FolderFd, Aside.c_str(), &Moved, AT_SYMLINK_NOFOLLOW) == 0 &&
      (SameFileAsRead(File.Identity(), Moved) ||
       (Moved.st_ino != File.Identity().st_ino && RenameRenumbers && RenameRenumbers() &&
        SameFileAsReadRenumbered(File.Identity(), Moved)))) {
    // Closed first (the lock goes with it): a FUSE file system would hide
    // the open file under a name of its own instead of removing it.
    File.CloseFile();
    if (Calls.UnlinkAt(FolderFd, Aside.c_str()) == 0) return Ended(OriginalRemoval::End::Removed);
    const int Error = errno;
    // A sweep put it back meanwhile: it is under its name again.
    if (Error == ENOENT) return Ended(OriginalRemoval::End::Failed, Error);
    Result = Ended(OriginalRemoval::End::Failed, Error);
  } else {
    Result = Ended(OriginalRemoval::End::Changed);
  }
  // Back under its name; the hidden name is this command's own, so the link
  // way is safe here.
  if (RenameWithoutReplacing(FolderFd, Aside, Name, RenameWays::All, Calls) != 0) {
    Result.StrandedAs = Aside;
  }
  return Result;
}

}  // namespace quenmire
