/*
 * Provides the real system calls behind the FileSystemCalls table that the file commands use.
 * SystemCalls builds the table once as a function-local static and returns the same object on
 * every call. Most entries forward directly to their system call, but three go through helpers
 * here: ListFolder reads a folder's names, StatAt turns statx results into a struct stat when a
 * fresh answer is forced, and GetFlags reads inode flags into an int.
 */
#include "core/FileSystemCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quenmire {

namespace {

int ListFolder(int DirFd, std::vector<std::string>& Names) {
  // Opening "." relative to DirFd gives a second descriptor with its own position, so reading it
  // leaves DirFd untouched; fdopendir takes ownership of Fd, which closedir closes below.
  const int Fd = ::openat(DirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return errno;
  DIR* Folder = ::fdopendir(Fd);
  // If fdopendir fails it does not own Fd, so Fd is closed here, after errno is saved, since close
  // may change it.
  if (Folder == nullptr) {
    const int Error = errno;
    ::close(Fd);
    return Error;
  }
  int Error = 0;
  for (;;) {
    // readdir returns null both at the end and on error; clearing errno first tells the two apart,
    // so a clean end returns 0.
    errno = 0;
    // The stream is this call's own, and glibc's readdir shares nothing
    // between streams (readdir_r is deprecated).
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    const dirent* Entry = ::readdir(Folder);
    if (Entry == nullptr) {
      Error = errno;
      break;
    }
    if (std::strcmp(Entry->d_name, ".") != 0 && std::strcmp(Entry->d_name, "..") != 0) {
      Names.emplace_back(Entry->d_name);
    }
  }
  ::closedir(Folder);
  return Error;
}

// fstatat(2), but with AT_STATX_FORCE_SYNC in Flags through statx(2), so
// that a FUSE or network file system is asked again instead of answering
// from its attribute cache.
int StatAt(int DirFd, const char* Name, struct stat* Status, int Flags) {
  // Without the flag the call is plain fstatat; for example, Flags holding only
  // AT_SYMLINK_NOFOLLOW never reach statx.
  if ((Flags & AT_STATX_FORCE_SYNC) == 0) return ::fstatat(DirFd, Name, Status, Flags);
  struct statx Fresh {};
  if (::statx(DirFd, Name, Flags, STATX_BASIC_STATS, &Fresh) != 0) return -1;
  *Status = {};
  // statx reports device numbers as major and minor halves; makedev joins them into one dev_t.
  Status->st_dev = makedev(Fresh.stx_dev_major, Fresh.stx_dev_minor);
  Status->st_ino = Fresh.stx_ino;
  Status->st_mode = Fresh.stx_mode;
  Status->st_nlink = Fresh.stx_nlink;
  Status->st_uid = Fresh.stx_uid;
  Status->st_gid = Fresh.stx_gid;
  Status->st_rdev = makedev(Fresh.stx_rdev_major, Fresh.stx_rdev_minor);
  Status->st_size = static_cast<off_t>(Fresh.stx_size);
  Status->st_blksize = static_cast<blksize_t>(Fresh.stx_blksize);
  Status->st_blocks = static_cast<blkcnt_t>(Fresh.stx_blocks);
  Status->st_atim = {Fresh.stx_atime.tv_sec, Fresh.stx_atime.tv_nsec};
  Status->st_mtim = {Fresh.stx_mtime.tv_sec, Fresh.stx_mtime.tv_nsec};
  Status->st_ctim = {Fresh.stx_ctime.tv_sec, Fresh.stx_ctime.tv_nsec};
  return 0;
}

int GetFlags(int Fd, int& Flags) {
  // The kernel writes an int, whatever the request's declared type says.
  int Value = 0;
  // On failure Flags keeps its value and errno stays as ioctl set it.
  if (::ioctl(Fd, FS_IOC_GETFLAGS, &Value) != 0) return -1;
  Flags = Value;
  return 0;
}

}  // namespace

const FileSystemCalls& SystemCalls() {
  static const FileSystemCalls Calls{
      .OpenAt = [](int DirFd, const char* Name, int Flags,
                   mode_t Mode) { return ::openat(DirFd, Name, Flags, Mode); },
      .Read = [](int Fd, void* Buffer, size_t Count) { return ::read(Fd, Buffer, Count); },
      .Write = [](int Fd, const void* Buffer, size_t Count) { return ::write(Fd, Buffer, Count); },
      .FStat = [](int Fd, struct stat* Status) { return ::fstat(Fd, Status); },
      .FStatAt = StatAt,
      .FStatVfs = [](int Fd, struct statvfs* Status) { return ::fstatvfs(Fd, Status); },
      .FChmod = [](int Fd, mode_t Mode) { return ::fchmod(Fd, Mode); },
      .SetStatusFlags = [](int Fd, int Flags) { return ::fcntl(Fd, F_SETFL, Flags); },
      .FTruncate = [](int Fd, off_t Length) { return ::ftruncate(Fd, Length); },
      .FGetXattr = [](int Fd, const char* Name, void* Value,
                      size_t Size) { return ::fgetxattr(Fd, Name, Value, Size); },
      .FSetXattr = [](int Fd, const char* Name, const void* Value, size_t Size,
                      int Flags) { return ::fsetxattr(Fd, Name, Value, Size, Flags); },
      .FChown = [](int Fd, uid_t Owner, gid_t Group) { return ::fchown(Fd, Owner, Group); },
      .AclGetFd = [](int Fd) { return ::acl_get_fd(Fd); },
      .AclSetFd = [](int Fd, acl_t Acl) { return ::acl_set_fd(Fd, Acl); },
      .GetInodeFlags = GetFlags,
      .FUtimens = [](int Fd, const timespec* Times) { return ::futimens(Fd, Times); },
      .FSync = [](int Fd) { return ::fsync(Fd); },
      .Close = [](int Fd) { return ::close(Fd); },
      .RenameNoReplace =
          [](int DirFd, const char* From, const char* To) {
            // Both names are in the same folder, so DirFd serves as source and destination; with
            // RENAME_NOREPLACE an existing To makes the call fail instead of being replaced.
            return ::renameat2(DirFd, From, DirFd, To, RENAME_NOREPLACE);
          },
      .Rename = [](int DirFd, const char* From,
                   const char* To) { return ::renameat(DirFd, From, DirFd, To); },
      .LinkAt = [](int FromDirFd, const char* From, int ToDirFd, const char* To,
                   int Flags) { return ::linkat(FromDirFd, From, ToDirFd, To, Flags); },
      .UnlinkAt = [](int DirFd, const char* Name) { return ::unlinkat(DirFd, Name, 0); },
      .Flock = [](int Fd, int Operation) { return ::flock(Fd, Operation); },
      .ListNames = ListFolder,
  };
  return Calls;
}

}  // namespace quenmire
