#pragma once
// A file system in memory behind the commands' system-call seam, which
// knows what a power loss would keep. Every change is made at once to what
// the running program sees, and is also kept aside as pending on the inode
// it changes: a file's data and attributes become durable at that file's
// fsync, a folder's entries (create, link, rename, unlink) at that folder's
// fsync. After every call it records the disk as a crash at that moment
// would find it: the durable inodes and each inode's pending changes in the
// order they were made.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/FileSystemCalls.h"

namespace quenmire::testing {

using InodeNumber = std::uint64_t;
inline constexpr InodeNumber RootInode = 1;

// Data writes reach the disk in sectors of this size: a power loss may keep
// some sectors of a write and lose others.
inline constexpr std::size_t SectorSize = 512;

struct Inode {
  bool Folder = false;
  std::string Data;
  std::map<std::string, std::string> Attributes;  // extended attributes
  mode_t Mode = 0;                                // permission bits only
  uid_t Owner = 0;
  gid_t Group = 0;
  timespec Modified{}, Changed{};
  std::map<std::string, InodeNumber> Entries;  // a folder's names
};

using Inodes = std::map<InodeNumber, Inode>;

// One change that is not yet durable.
struct PendingChange {
  std::string What;  // for messages: "write 512 bytes at 1024", "link plain.qnm"
  std::function<void(Inode&)> Apply;
};

// The disk as a power loss at one moment finds it.
struct DiskAtCrash {
  std::string AfterCall;  // the call just made, for messages
  Inodes Durable;
  std::map<InodeNumber, std::vector<PendingChange>> Pending;
};

// Calls that the file system refuses the way some real ones do.
struct Refusals {
  bool UnnamedFiles = false;     // open(O_TMPFILE): EOPNOTSUPP
  bool RenameNoReplace = false;  // renameat2(RENAME_NOREPLACE): EINVAL
  bool HardLinks = false;        // linkat: EPERM
  // libfuse's high-level API without hard_remove (exfat-fuse, sshfs and
  // most FUSE drivers): a file that a descriptor holds open is not removed
  // but renamed to ".fuse_hidden" + hex digits, and removed at its last
  // close; a rename over such a file is two steps, the file under the new
  // name first renamed to such a hidden name, then the rename itself.
  bool HidesOpenFiles = false;
  // A FUSE mount's attribute cache (mergerfs: about a second): a file's
  // status, once looked at or given by a link, is answered as it was for
  // this many calls of the seam after, unless the look asks for fresh
  // attributes (AT_STATX_FORCE_SYNC); a change through a descriptor
  // refreshes it, a removal or rename of one of the file's names does not.
  // With it, a name change also sets the file's change time, as real file
  // systems do. 0: no cache.
  std::size_t StaleAttributeCalls = 0;
};

// True for the names under which a FUSE file system hides open files.
bool IsFuseHiddenName(const std::string& Name);

class MemoryFileSystem {
 public:
  explicit MemoryFileSystem(Refusals Refuse = {});
  // The disk as it comes back after a power loss: everything durable.
  MemoryFileSystem(Inodes Recovered, Refusals Refuse);
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  // The seam's calls, bound to this file system (which must outlive them).
  FileSystemCalls Calls();

  // Set-up, durable at once: Path is absolute and its folder exists.
  void AddFolder(const std::string& Path);
  void AddFile(const std::string& Path, const std::string& Data, mode_t Mode, timespec Modified,
               std::map<std::string, std::string> Attributes = {});

  // From now on, the disk after every call is recorded (see CrashPoints).
  void RecordCrashPoints() { Recording_ = true; }
  // The disk after each call that changed what a crash could leave, in order.
  const std::vector<DiskAtCrash>& CrashPoints() const { return CrashPoints_; }
  // How many calls were made while recording.
  std::size_t RecordedCalls() const { return RecordedCalls_; }
  // The disk now, for a crash after the command has returned.
  DiskAtCrash Now() const;

  const Inodes& Live() const { return Live_; }

  // Runs Body, whose calls stand for another program that changes files
  // beside the mount (on a branch of the pool): they leave the attribute
  // cache as it was.
  void FromOutside(const std::function<void()>& Body);

 private:
  struct OpenFile {
    InodeNumber Number = 0;
    std::uint64_t Offset = 0;
    bool Unnamed = false;  // made by O_TMPFILE, may be linked
  };

  int OpenAt(int DirFd, const char* Name, int Flags, mode_t Mode);
  ssize_t Read(int Fd, void* Buffer, size_t Count);
  ssize_t Write(int Fd, const void* Buffer, size_t Count);
  int FStat(int Fd, struct stat* Status);
  int FStatAt(int DirFd, const char* Name, struct stat* Status, int Flags);
  int FStatVfs(int Fd, struct statvfs* Status);
  int FChmod(int Fd, mode_t Mode);
  int FTruncate(int Fd, off_t Length);
  ssize_t FGetXattr(int Fd, const char* Name, void* Value, size_t Size);
  int FSetXattr(int Fd, const char* Name, const void* Value, size_t Size, int Flags);
  int FChown(int Fd, uid_t Owner, gid_t Group);
  int FUtimens(int Fd, const timespec* Times);
  int FSync(int Fd);
  int Close(int Fd);
  int Rename(int DirFd, const char* From, const char* To, bool Replace);
  int LinkAt(int FromDirFd, const char* From, int ToDirFd, const char* To, int Flags);
  int UnlinkAt(int DirFd, const char* Name);
  int Flock(int Fd, int Operation);
  int ListNames(int DirFd, std::vector<std::string>& Names);

  // Runs one call under the lock (the commands call from two threads) and
  // records the crash point after it.
  template <typename Call>
  auto Locked(const char* What, Call&& Body);
  // WholeCall false: a point inside a call, which the call count leaves out.
  void RecordCrashPoint(const char* What, bool WholeCall = true);

  // The folder inode and the last name of Path, relative to DirFd.
  int Resolve(int DirFd, const std::string& Path, InodeNumber& Folder, std::string& Name) const;
  int Lookup(int DirFd, const std::string& Path, InodeNumber& Number) const;
  OpenFile* Find(int Fd);
  InodeNumber NewInode(bool Folder, mode_t Mode);
  // Makes a change now and keeps it pending on inode Number.
  void Change(InodeNumber Number, std::string What, std::function<void(Inode&)> Apply);
  void Touch(Inode& Node, bool Modified);
  void Fill(const Inode& Node, InodeNumber Number, struct stat* Status) const;
  // The status of inode Number as a look finds it, through the attribute
  // cache where there is one (Fresh: past it); Refresh caches the file's
  // status now, Forget drops it (both do nothing for changes from outside).
  void LookAt(InodeNumber Number, struct stat* Status, bool Fresh);
  void Refresh(InodeNumber Number);
  void Forget(InodeNumber Number);
  // With the attribute cache: the change time of the file a name change
  // touched.
  void NameChanged(InodeNumber Number);
  // With HidesOpenFiles: whether a descriptor holds inode Number, and the
  // move of the open file under Name in Folder to a hidden name.
  bool IsOpen(InodeNumber Number) const;
  void Hide(InodeNumber Folder, const std::string& Name, InodeNumber Number);
  // Moves the entry From of Folder to To, as one change (Note ends its
  // description).
  void ChangeName(InodeNumber Folder, const std::string& From, const std::string& To,
                  const std::string& Note);

  Refusals Refuse_;
  mutable std::mutex Mutex_;
  Inodes Live_, Durable_;
  std::map<InodeNumber, std::vector<PendingChange>> Pending_;
  std::map<int, OpenFile> Files_;
  std::map<InodeNumber, int> Locks_;  // flock: the descriptor that holds each one
  // Files hidden while open: the folder and the hidden name of each.
  std::map<InodeNumber, std::pair<InodeNumber, std::string>> Hidden_;
  unsigned NextHidden_ = 1;
  InodeNumber NextInode_ = RootInode + 1;
  int NextFd_ = 1000;  // far from the process's real descriptors
  std::int64_t Clock_ = 1'700'000'000;
  bool Recording_ = false;
  bool ChangedSincePoint_ = true;
  std::size_t RecordedCalls_ = 0;
  std::vector<DiskAtCrash> CrashPoints_;
  struct CachedStatus {
    struct stat Status;
    std::size_t Until;  // the call count from which it is looked up again
  };
  std::map<InodeNumber, CachedStatus> AttributeCache_;
  std::size_t CallCount_ = 0;
  bool Outside_ = false;
};

}  // namespace quenmire::testing
