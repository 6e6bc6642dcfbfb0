#pragma once
// The system calls through which the file commands look at files, read them
// and replace them. The commands use SystemCalls(); tests hand a copy with
// some entries swapped to make one chosen step fail or to change a file at a
// chosen moment.

#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace quenmire {

struct FileSystemCalls {
  // openat(2); the commands always pass O_CLOEXEC.
  std::function<int(int DirFd, const char* Name, int Flags, mode_t Mode)> OpenAt;
  std::function<ssize_t(int Fd, void* Buffer, size_t Count)> Read;
  std::function<ssize_t(int Fd, const void* Buffer, size_t Count)> Write;
  // fstat(2) of an open file or folder.
  std::function<int(int Fd, struct stat* Status)> FStat;
  // fstatat(2); with AT_SYMLINK_NOFOLLOW it is lstat(2) of Name. With
  // AT_STATX_FORCE_SYNC the file system is asked afresh, not answered from
  // an attribute cache (FUSE, network file systems); with AT_EMPTY_PATH and
  // an empty Name it is the status of the open file DirFd.
  std::function<int(int DirFd, const char* Name, struct stat* Status, int Flags)> FStatAt;
  // fstatvfs(2): the room left on the file system of an open folder.
  std::function<int(int Fd, struct statvfs* Status)> FStatVfs;
  std::function<int(int Fd, mode_t Mode)> FChmod;
  // fcntl(2) with F_SETFL: sets the status flags (O_NONBLOCK, O_APPEND, ...)
  // of an open file to Flags.
  std::function<int(int Fd, int Flags)> SetStatusFlags;
  // ftruncate(2).
  std::function<int(int Fd, off_t Length)> FTruncate;
  // fgetxattr(2) and fsetxattr(2) of an open file.
  std::function<ssize_t(int Fd, const char* Name, void* Value, size_t Size)> FGetXattr;
  std::function<int(int Fd, const char* Name, const void* Value, size_t Size, int Flags)> FSetXattr;
  std::function<int(int Fd, uid_t Owner, gid_t Group)> FChown;
  // acl_get_fd(3) and acl_set_fd(3) of libacl: the access ACL of an open
  // file. AclGetFd returns an ACL that the caller frees with acl_free(3), or
  // nullptr with errno set (ENOTSUP where the file system keeps no ACLs).
  std::function<acl_t(int Fd)> AclGetFd;
  std::function<int(int Fd, acl_t Acl)> AclSetFd;
  // ioctl(2) FS_IOC_GETFLAGS: the inode flags (FS_IMMUTABLE_FL,
  // FS_APPEND_FL, ...) of an open file or folder. Returns 0 or -1 with
  // errno set (ENOTTY or EOPNOTSUPP where the file system has none).
  std::function<int(int Fd, int& Flags)> GetInodeFlags;
  // futimens(2) with Times[0] the access time and Times[1] the modification time.
  std::function<int(int Fd, const timespec* Times)> FUtimens;
  // fsync(2), on a file and on a folder.
  std::function<int(int Fd)> FSync;
  std::function<int(int Fd)> Close;
  // renameat2(2) with RENAME_NOREPLACE, both names in the folder DirFd.
  std::function<int(int DirFd, const char* From, const char* To)> RenameNoReplace;
  // renameat(2), both names in the folder DirFd: replaces what stands under
  // To. Only used to rename over an empty file the command itself created
  // under To, where the file system has neither RENAME_NOREPLACE nor links.
  std::function<int(int DirFd, const char* From, const char* To)> Rename;
  // linkat(2).
  std::function<int(int FromDirFd, const char* From, int ToDirFd, const char* To, int Flags)>
      LinkAt;
  // unlinkat(2) of a file in the folder DirFd.
  std::function<int(int DirFd, const char* Name)> UnlinkAt;
  // flock(2): the lock that marks a hidden temporary file as in use.
  std::function<int(int Fd, int Operation)> Flock;
  // The names in the folder DirFd ("." and ".." left out), read through a
  // descriptor of its own so that DirFd's position is not moved. Returns 0
  // or the errno.
  std::function<int(int DirFd, std::vector<std::string>& Names)> ListNames;
};

// The real system calls.
const FileSystemCalls& SystemCalls();

}  // namespace quenmire
