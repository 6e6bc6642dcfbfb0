#include "NewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "AccessList.h"
#include "CommandMessages.h"
#include "RenameWithoutReplacing.h"
#include "SignalCleanup.h"
#include "StaleTemporaries.h"
#include "TemporaryName.h"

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

const char* const OwnerStep = "Cannot give the new file the owner and group of the original";
const char* const ModeStep = "Cannot set the permissions of the new file";
const char* const AclStep = "Cannot give the new file the access list of the original";

}  // namespace

NewFile::NewFile(int FolderFd, const FileSystemCalls& Calls, std::string FileName)
    : FolderFd_(FolderFd), FileName_(std::move(FileName)), Calls_(Calls) {}

NewFile::~NewFile() {
  if (!Named_) Discard();
  ReleaseLock();
}

void NewFile::ReleaseLock() {
  if (LockFd_ >= 0) ::close(LockFd_);
  LockFd_ = -1;
}

int NewFile::Create() {
  Fd_ = Calls_.OpenAt(FolderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (Fd_ >= 0) return 0;
  if (!NoUnnamedFiles(errno)) return errno;

  // Made and armed with the cleanup signals held back, so that no signal
  // finds the name made but not yet known to the handler.
  CleanupSignalsBlocked Blocked;
  for (int Attempt = 0; Attempt < 16; ++Attempt) {
    // A hidden name, so that a file left behind by a crash is no ordinary
    // file; it names the file it is made from (see StaleTemporaries.h).
    const std::string Name = TemporaryNameFor(FileName_);
    Fd_ = Calls_.OpenAt(FolderFd_, Name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd_ >= 0) {
      // Locked while it is written, so that the sweep of a command that
      // starts meanwhile leaves it alone. Without locks on the file system
      // it is written unlocked (no sweep removes it then).
      if (LockNewTemporary(FolderFd_, Name, Fd_, Calls_) == ENOENT) {
        Calls_.Close(Fd_);  // swept away before the lock was taken
        Fd_ = -1;
        continue;
      }
      // A second descriptor keeps the lock after Name closes the file to
      // see its last write errors, until the name is given or removed.
      LockFd_ = ::fcntl(Fd_, F_DUPFD_CLOEXEC, 0);
      TemporaryName_ = Name;
      ArmSignalCleanup(FolderFd_, Name);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int NewFile::Complete(const struct stat& Original, int OriginalFd, std::string& Step) {
  // Each errno is taken before a message is made: making it may allocate,
  // and an allocation may change errno.
  struct stat Own {};
  if (const int Error = ErrorOf(Calls_.FStat(Fd_, &Own)); Error != 0) {
    Step = "Cannot check the owner of the new file";
    return Error;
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
    Step = OwnerStep;
    return OwnerError;
  }

  // The original's access ACL; a file without one gives the plain ACL of its
  // mode, which also clears what a default ACL of the folder gave the new
  // file. Where the group stays the caller's (a group the original did not
  // name), that group gets no more than everyone else had, and everyone else
  // (the original group's members among them now) no more than that group.
  AccessList Acl;
  if (const int Error = ReadAccessList(OriginalFd, Calls_, Acl); Error != 0) {
    Step = "Cannot read the access list of the original";
    return Error;
  }
  if (Acl && !GroupKept) {
    if (const int Error = Acl.NarrowGroupAndOthers(); Error != 0) {
      Step = AclStep;
      return Error;
    }
  }
  int AclError = Acl ? ErrorOf(Calls_.AclSetFd(Fd_, Acl.Get())) : 0;
  if (AclError != 0 && !NoAccessLists(AclError)) {
    Step = AclStep;
    return AclError;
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
    Step = ModeStep;
    return ModeError;
  }
  if (OwnerError != 0 || ModeError != 0 || AclError != 0) {
    if (const int Error = CheckNoMoreOpen(Original, Mode, {OwnerError, ModeError, AclError}, Step);
        Error != 0) {
      return Error;
    }
  }
  // Both times, the access time too: exfat-fuse ignores a call that leaves
  // one out (UTIME_OMIT) and reports success. A time the file system does
  // not keep loses nothing and opens nothing.
  const timespec Times[2] = {Original.st_atim, Original.st_mtim};
  if (const int Error = ErrorOf(Calls_.FUtimens(Fd_, Times)); Error != 0 && !CannotKeep(Error)) {
    Step = "Cannot set the modification time of the new file";
    return Error;
  }
  if (const int Error = ErrorOf(Calls_.FSync(Fd_)); Error != 0) {
    Step = "Cannot write the new contents to disk";
    return Error;
  }
  return 0;
}

// Where the owner, the ACL or the permission bits could not be given, the
// new file may still be used when it lets nobody in that the original kept
// out: its bits are among Mode (the original's, or fewer), a group that is
// not the original's has at most what others had, and no named ACL entry
// (from a default ACL of the folder) stayed.
int NewFile::CheckNoMoreOpen(const struct stat& Original, mode_t Mode, const Unkept& Errors,
                             std::string& Step) {
  struct stat Now {};
  if (const int Error = ErrorOf(Calls_.FStat(Fd_, &Now)); Error != 0) {
    Step = "Cannot check the permissions of the new file";
    return Error;
  }
  if ((Now.st_mode & 0777 & ~Mode) != 0) {
    Step = Errors.Mode != 0 ? ModeStep : Errors.Acl != 0 ? AclStep : OwnerStep;
    return Errors.Mode != 0 ? Errors.Mode : Errors.Acl != 0 ? Errors.Acl : Errors.Owner;
  }
  // The result's ACL, if it has one: with an ACL the group bits of the mode
  // are the mask, and the owning group has its own entry.
  AccessList Left;
  const bool AclRead = ReadAccessList(Fd_, Calls_, Left) == 0;
  // A group that is not the original's gets at most what others had.
  const mode_t GroupBits = Left ? Left.OwningGroupBits() : Now.st_mode & 070;
  if (Now.st_gid != Original.st_gid && (GroupBits & ~((Original.st_mode & 07) << 3)) != 0) {
    Step = Errors.Owner != 0 ? OwnerStep : Errors.Mode != 0 ? ModeStep : AclStep;
    return Errors.Owner != 0 ? Errors.Owner : Errors.Mode != 0 ? Errors.Mode : Errors.Acl;
  }
  if (Errors.Acl != 0 && (!AclRead || (Left && Left.HasNamedEntries()))) {
    Step = AclStep;
    return Errors.Acl;
  }
  return 0;
}

int NewFile::Name(const std::string& TargetName, const std::string& TargetPath, std::string& Step) {
  const std::string NameStep = "Cannot name the new file " + Quoted(TargetPath);
  if (TemporaryName_.empty()) {
    if (const int Error = LinkUnnamed(TargetName); Error != 0) {
      Step = NameStep;
      return Error;
    }
    Named_ = true;
    const int Closed = Calls_.Close(Fd_);
    Fd_ = -1;
    if (Closed != 0) {
      // close reports late write errors (on network file systems, for example).
      const int Error = errno;
      Calls_.UnlinkAt(FolderFd_, TargetName.c_str());
      Named_ = false;
      Step = "Cannot write the new contents to disk";
      return Error;
    }
    return 0;
  }

  const int Closed = ErrorOf(Calls_.Close(Fd_));
  Fd_ = -1;
  if (Closed != 0) {
    Step = "Cannot write the new contents to disk";
    return Closed;
  }
  // Nothing of the command holds the file when its name changes: a FUSE file
  // system hides an open file that a rename or a removal would take from its
  // name (the link way removes the temporary name). The lock goes with the
  // last descriptor; a sweep that starts in the two calls before the naming
  // may remove the file, and the naming then fails with nothing lost.
  ReleaseLock();
  CleanupSignalsBlocked Blocked;
  if (const int Error =
          RenameWithoutReplacing(FolderFd_, TemporaryName_, TargetName, RenameWays::All, Calls_);
      Error != 0) {
    Step = NameStep;
    return Error;
  }
  DisarmSignalCleanup();
  TemporaryName_.clear();
  Named_ = true;
  return 0;
}

int NewFile::Discard() {
  if (Fd_ >= 0) Calls_.Close(Fd_);
  Fd_ = -1;
  // Closed before the removal, or a FUSE file system would keep the
  // unfinished file under a hidden name of its own.
  ReleaseLock();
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
