#include "core/replace/NewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/replace/AccessList.h"
#include "core/replace/HiddenName.h"
#include "core/replace/RenameWithoutReplacing.h"
#include "core/replace/SignalCleanup.h"
#include "core/replace/StaleTemporaries.h"
#include "core/replace/TemporaryName.h"

namespace quenmire {

namespace {

// The errors by which openat says that the file system (or the kernel) has
// no unnamed files.
bool NoUnnamedFiles(int Error) {
  return Error == EOPNOTSUPP || Error == EISDIR || Error == EINVAL;
}

// The errno of a call that returned Result, 0 for success.
int ErrorOf(int Result) {
  return Result == 0 ? 0 : errno;
}

// The errors by which fchown, fchmod and futimens say that the file system
// stores no owner, permission bits or times (FAT, exFAT, some network file
// systems).
bool CannotKeep(int Error) {
  return Error == ENOSYS || Error == EPERM || Error == EOPNOTSUPP;
}

StepFailure Failure(ReplaceStep Step, int Error, std::string Name = {}) {
  return {Step, Error, std::move(Name)};
}

}  // namespace

NewFile::NewFile(int FolderFd, const FileSystemCalls& Calls, std::string FileName)
    : FolderFd_(FolderFd), FileName_(std::move(FileName)), Calls_(Calls) {}

NewFile::~NewFile() {
  if (!Named_) Discard();
}

int NewFile::Create() {
  Fd_ = Calls_.OpenAt(FolderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (Fd_ >= 0) return 0;
  if (!NoUnnamedFiles(errno)) return errno;

  // Made and armed with the cleanup signals held back, so that no signal
  // finds the name made but not yet known to the handler.
  CleanupSignalsBlocked Blocked;
  std::string Name;
  const int Error = TryFreeNames(
      Name,
      // A hidden name, so that a file left behind by a crash is no ordinary
      // file; it names the file it is made from (see StaleTemporaries.h).
      [this] { return TemporaryNameFor(FileName_); },
      [this](const std::string& Candidate) {
        Fd_ = Calls_.OpenAt(FolderFd_, Candidate.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd_ < 0) return errno;
        // Locked while it is written, so that the sweep of a command that
        // starts meanwhile leaves it alone. Without locks on the file system
        // it is written unlocked (no sweep removes it then).
        if (LockNewTemporary(FolderFd_, Candidate, Fd_, Calls_) == ENOENT) {
          // Swept away before the lock was taken: as good as taken.
          Calls_.Close(Fd_);
          Fd_ = -1;
          return EEXIST;
        }
        return 0;
      });
  if (Error != 0) return Error;
  TemporaryName_ = Name;
  ArmSignalCleanup(FolderFd_, Name, Fd_);
  return 0;
}

StepFailure NewFile::Complete(const struct stat& Original, int OriginalFd) {
  struct stat& Own = Own_;
  if (const int Error = ErrorOf(Calls_.FStat(Fd_, &Own)); Error != 0) {
    return Failure(ReplaceStep::CheckNewFileOwner, Error);
  }
  // Only root can give a file away; for anyone else the two agree already
  // (or the group is one of theirs).
  int OwnerError = 0;
  bool GroupKept = Own.st_gid == Original.st_gid;
  if (Own.st_uid != Original.st_uid || !GroupKept) {
    OwnerError = ErrorOf(Calls_.FChown(Fd_, Original.st_uid, Original.st_gid));
    if (OwnerError == 0) {
      GroupKept = true;
    } else if (OwnerError == EPERM && !GroupKept) {
      // A caller who may not give the file away may still give it a group
      // of theirs.
      GroupKept = Calls_.FChown(Fd_, static_cast<uid_t>(-1), Original.st_gid) == 0;
    }
  }
  if (OwnerError != 0 && !CannotKeep(OwnerError)) {
    return Failure(ReplaceStep::GiveOwner, OwnerError);
  }

  // The original's access ACL; a file without one gives the plain ACL of its
  // mode, which also clears what a default ACL of the folder gave the new
  // file. Where the group stays the caller's (a group the original did not
  // name), that group gets no more than everyone else had, and everyone else
  // (the original group's members among them now) no more than that group.
  AccessList Acl;
  if (const int Error = ReadAccessList(OriginalFd, Calls_, Acl, FolderFd_); Error != 0) {
    return Failure(ReplaceStep::ReadAccessList, Error);
  }
  if (Acl && !GroupKept) {
    if (const int Error = Acl.NarrowGroupAndOthers(); Error != 0) {
      return Failure(ReplaceStep::GiveAccessList, Error);
    }
  }
  int AclError = Acl ? ErrorOf(Calls_.AclSetFd(Fd_, Acl.Get())) : 0;
  if (AclError != 0 && !NoAccessLists(AclError)) {
    return Failure(ReplaceStep::GiveAccessList, AclError);
  }
  // With the ACL set, the bits it stands for (chmod to them changes nothing
  // on a file system that set them, and sets them where one did not). Without
  // it, no named entry: the owning group gets its own entry's bits as the
  // mask let them through, never the mask's, which are there for the named
  // entries.
  mode_t Mode = Original.st_mode & 0777;
  if (Acl && AclError == 0) {
    Mode = Acl.ModeBits();
  } else if (Acl) {
    Mode = (Mode & 0700) | Acl.OwningGroupBits() | Acl.OtherBits();
  } else if (!GroupKept) {
    const mode_t Both = Mode >> 3 & Mode & 07;
    Mode = (Mode & 0700) | Both << 3 | Both;
  }
  const int ModeError = ErrorOf(Calls_.FChmod(Fd_, Mode));
  if (ModeError != 0 && !CannotKeep(ModeError)) {
    return Failure(ReplaceStep::SetPermissions, ModeError);
  }
  if (OwnerError != 0 || ModeError != 0 || AclError != 0) {
    if (StepFailure Failed = CheckNoMoreOpen(Original, Mode, {OwnerError, ModeError, AclError});
        Failed.Failed()) {
      return Failed;
    }
  }
  // Both times, the access time too: exfat-fuse ignores a call that leaves
  // one out (UTIME_OMIT) and reports success. A time the file system does
  // not keep loses nothing and opens nothing.
  const timespec Times[2] = {Original.st_atim, Original.st_mtim};
  if (const int Error = ErrorOf(Calls_.FUtimens(Fd_, Times)); Error != 0 && !CannotKeep(Error)) {
    return Failure(ReplaceStep::SetTimes, Error);
  }
  if (const int Error = ErrorOf(Calls_.FSync(Fd_)); Error != 0) {
    return Failure(ReplaceStep::WriteToDisk, Error);
  }
  return {};
}

// Where the owner, the ACL or the permission bits could not be given, the
// new file may still be used when it lets nobody in that the original kept
// out: its bits are among Mode (the original's, or fewer), a group that is
// not the original's has at most what others had, and no named ACL entry
// (from a default ACL of the folder) stayed.
StepFailure NewFile::CheckNoMoreOpen(const struct stat& Original, mode_t Mode,
                                     const Unkept& Errors) {
  struct stat Now {};
  if (const int Error = ErrorOf(Calls_.FStat(Fd_, &Now)); Error != 0) {
    return Failure(ReplaceStep::CheckPermissions, Error);
  }
  if ((Now.st_mode & 0777 & ~Mode) != 0) {
    if (Errors.Mode != 0) return Failure(ReplaceStep::SetPermissions, Errors.Mode);
    if (Errors.Acl != 0) return Failure(ReplaceStep::GiveAccessList, Errors.Acl);
    return Failure(ReplaceStep::GiveOwner, Errors.Owner);
  }
  // The result's ACL, if it has one: with an ACL the group bits of the mode
  // are the mask, and the owning group has its own entry.
  AccessList Left;
  const bool AclRead = ReadAccessList(Fd_, Calls_, Left, FolderFd_) == 0;
  // A group that is not the original's gets at most what others had.
  const mode_t GroupBits = Left ? Left.OwningGroupBits() : Now.st_mode & 070;
  if (Now.st_gid != Original.st_gid && (GroupBits & ~((Original.st_mode & 07) << 3)) != 0) {
    if (Errors.Owner != 0) return Failure(ReplaceStep::GiveOwner, Errors.Owner);
    if (Errors.Mode != 0) return Failure(ReplaceStep::SetPermissions, Errors.Mode);
    return Failure(ReplaceStep::GiveAccessList, Errors.Acl);
  }
  if (Errors.Acl != 0 && (!AclRead || (Left && Left.HasNamedEntries()))) {
    return Failure(ReplaceStep::GiveAccessList, Errors.Acl);
  }
  return {};
}

StepFailure NewFile::Name(const std::string& TargetName, const std::string& TargetPath) {
  if (TemporaryName_.empty()) {
    if (const int Error = LinkUnnamed(TargetName); Error != 0) {
      return Failure(ReplaceStep::NameNewFile, Error, TargetPath);
    }
    Named_ = true;
    const int Closed = Calls_.Close(Fd_);
    Fd_ = -1;
    if (Closed != 0) {
      // close reports late write errors (on network file systems, for example).
      const int Error = errno;
      Calls_.UnlinkAt(FolderFd_, TargetName.c_str());
      Named_ = false;
      return Failure(ReplaceStep::WriteToDisk, Error);
    }
    return {};
  }

  // Closed once: a name found taken is tried again with another, the file
  // already closed.
  const int Closed = Fd_ >= 0 ? CloseArmed() : 0;
  if (Closed != 0) {
    return Failure(ReplaceStep::WriteToDisk, Closed);
  }
  // Nothing of the command holds the file when its name changes: a FUSE file
  // system hides an open file that a rename or a removal would take from its
  // name (the link way removes the temporary name). The lock went with the
  // descriptor; a sweep that starts in the two calls before the naming
  // may remove the file, and the naming then fails with nothing lost.
  CleanupSignalsBlocked Blocked;
  if (const int Error =
          RenameWithoutReplacing(FolderFd_, TemporaryName_, TargetName, RenameWays::All, Calls_);
      Error != 0) {
    return Failure(ReplaceStep::NameNewFile, Error, TargetPath);
  }
  DisarmSignalCleanup();
  TemporaryName_.clear();
  Named_ = true;
  NamedAs_ = TargetName;
  return {};
}

bool NewFile::NamingRenumbered() const {
  struct stat Named {};
  return Named_ && !NamedAs_.empty() &&
         Calls_.FStatAt(FolderFd_, NamedAs_.c_str(), &Named, AT_SYMLINK_NOFOLLOW) == 0 &&
         Named.st_dev == Own_.st_dev && Named.st_ino != Own_.st_ino;
}

// Closes the temporary's descriptor, which the signal cleanup closes too
// until it is told: the signals wait meanwhile.
int NewFile::CloseArmed() {
  CleanupSignalsBlocked Blocked;
  const int Error = ErrorOf(Calls_.Close(Fd_));
  Fd_ = -1;
  SignalCleanupFileClosed();
  return Error;
}

int NewFile::Discard() {
  if (Fd_ >= 0) {
    if (TemporaryName_.empty()) {
      Calls_.Close(Fd_);
      Fd_ = -1;
    } else {
      CloseArmed();
    }
  }
  // Closed before the removal (the lock goes with it), or a FUSE file
  // system would keep the unfinished file under a hidden name of its own.
  if (TemporaryName_.empty()) return 0;
  CleanupSignalsBlocked Blocked;
  const int Error =
      Calls_.UnlinkAt(FolderFd_, TemporaryName_.c_str()) == 0 || errno == ENOENT ? 0 : errno;
  DisarmSignalCleanup();
  if (Error == 0) TemporaryName_.clear();
  return Error;
}

int NewFile::LinkUnnamed(const std::string& TargetName) {
  if (Calls_.LinkAt(Fd_, "", FolderFd_, TargetName.c_str(), AT_EMPTY_PATH) == 0) return 0;
  // AT_EMPTY_PATH needs a capability that ordinary users lack (ENOENT);
  // the descriptor's entry in /proc does the same for everyone.
  if (errno != ENOENT && errno != EPERM && errno != EINVAL) return errno;
  const std::string Entry = "/proc/self/fd/" + std::to_string(Fd_);
  if (Calls_.LinkAt(AT_FDCWD, Entry.c_str(), FolderFd_, TargetName.c_str(), AT_SYMLINK_FOLLOW) ==
      0) {
    return 0;
  }
  return errno;
}

}  // namespace quenmire
