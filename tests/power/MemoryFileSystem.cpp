/*
 * An in-memory file system that the commands call through FileSystemCalls. It keeps two inode
 * maps: Live_, which calls read and write now, and Durable_, which survives a power loss. Each
 * change that a crash could lose goes through Change, which applies it to Live_ and queues the
 * same closure in Pending_ for that inode; FSync copies the inode from Live_ to Durable_ and drops
 * its queue. Every call made through Calls runs under Mutex_ via Locked, which then records a
 * crash point of Durable_ plus Pending_ when something changed. Refusals make it behave like file
 * systems without unnamed files, no-replace rename or hard links, or like a driver that hides open
 * files and serves stale attributes.
 */
#include "tests/power/MemoryFileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace quenmire::testing {

namespace {

// The parts of a path between slashes, without empty ones.
std::vector<std::string> PathNames(const std::string& Path) {
  // Start may reach Path.size(), so a last part with no slash after it is still taken, and an npos
  // from find is clamped to the size. For example, "/a//b" gives "a" and "b", and an empty path
  // gives nothing.
  std::vector<std::string> Names;
  std::size_t Start = 0;
  while (Start <= Path.size()) {
    const std::size_t End = std::min(Path.find('/', Start), Path.size());
    if (End > Start) Names.push_back(Path.substr(Start, End - Start));
    Start = End + 1;
  }
  return Names;
}

// Sets errno and returns -1, the way the wrapped system calls report failure, so callers can
// return it directly.
int Fail(int Error) {
  errno = Error;
  return -1;
}

constexpr const char* ProcFdPrefix = "/proc/self/fd/";

constexpr std::string_view FuseHiddenPrefix = ".fuse_hidden";

}  // namespace

// True for the names Hide gives, and for any other name that starts with the same prefix.
bool IsFuseHiddenName(const std::string& Name) {
  return Name.starts_with(FuseHiddenPrefix);
}

// A fresh disk holds only the root folder, already in both maps, so no crash state can lose it.
MemoryFileSystem::MemoryFileSystem(Refusals Refuse) : Refuse_(Refuse) {
  Inode Root;
  Root.Folder = true;
  Root.Mode = 0755;
  Live_[RootInode] = Root;
  Durable_[RootInode] = Root;
}

MemoryFileSystem::MemoryFileSystem(Inodes Recovered, Refusals Refuse)
    : Refuse_(Refuse), Live_(Recovered), Durable_(std::move(Recovered)) {
  // Live_ and Durable_ start equal, with nothing pending. New inodes are numbered one past the
  // last key of Live_; on an empty map NextInode_ keeps its default.
  if (!Live_.empty()) NextInode_ = Live_.rbegin()->first + 1;
}

template <typename Call>
auto MemoryFileSystem::Locked(const char* What, Call&& Body) {
  // CallCount_ goes up before Body runs, so the attribute cache's expiry counts this call. The
  // crash point is recorded after Body, so it includes this call's changes. errno is saved and
  // restored around it so the caller still sees the call's own error.
  std::lock_guard Lock(Mutex_);
  ++CallCount_;
  const auto Result = Body();
  const int Error = errno;
  RecordCrashPoint(What);
  errno = Error;
  return Result;
}

FileSystemCalls MemoryFileSystem::Calls() {
  FileSystemCalls Calls;
  // Each entry wraps one member in Locked under the system call's name, which becomes the crash
  // point's label. The lambdas capture this, so the returned calls are usable only while this file
  // system lives.
  Calls.OpenAt = [this](int DirFd, const char* Name, int Flags, mode_t Mode) {
    return Locked("openat", [&] { return OpenAt(DirFd, Name, Flags, Mode); });
  };
  Calls.Read = [this](int Fd, void* Buffer, size_t Count) {
    return Locked("read", [&] { return Read(Fd, Buffer, Count); });
  };
  Calls.Write = [this](int Fd, const void* Buffer, size_t Count) {
    return Locked("write", [&] { return Write(Fd, Buffer, Count); });
  };
  Calls.FStat = [this](int Fd, struct stat* Status) {
    return Locked("fstat", [&] { return FStat(Fd, Status); });
  };
  Calls.FStatAt = [this](int DirFd, const char* Name, struct stat* Status, int Flags) {
    return Locked("fstatat", [&] { return FStatAt(DirFd, Name, Status, Flags); });
  };
  Calls.FStatVfs = [this](int Fd, struct statvfs* Status) {
    return Locked("fstatvfs", [&] { return FStatVfs(Fd, Status); });
  };
  Calls.FChmod = [this](int Fd, mode_t Mode) {
    return Locked("fchmod", [&] { return FChmod(Fd, Mode); });
  };
  Calls.FTruncate = [this](int Fd, off_t Length) {
    return Locked("ftruncate", [&] { return FTruncate(Fd, Length); });
  };
  Calls.FGetXattr = [this](int Fd, const char* Name, void* Value, size_t Size) {
    return Locked("fgetxattr", [&] { return FGetXattr(Fd, Name, Value, Size); });
  };
  Calls.FSetXattr = [this](int Fd, const char* Name, const void* Value, size_t Size, int Flags) {
    return Locked("fsetxattr", [&] { return FSetXattr(Fd, Name, Value, Size, Flags); });
  };
  Calls.FChown = [this](int Fd, uid_t Owner, gid_t Group) {
    return Locked("fchown", [&] { return FChown(Fd, Owner, Group); });
  };
  // A file system without ACLs and without inode flags: the commands fall
  // back to the permission bits, and find no immutable or append-only flag.
  Calls.AclGetFd = [this](int Fd) -> acl_t {
    // Locked still runs for the call count and the crash point. Its -1 is dropped because
    // acl_get_fd reports failure with a null acl_t, and errno is left as ENOTSUP or EBADF.
    Locked("acl_get_fd", [&] { return Find(Fd) != nullptr ? Fail(ENOTSUP) : Fail(EBADF); });
    return nullptr;
  };
  Calls.AclSetFd = [this](int Fd, acl_t /*Acl*/) {
    return Locked("acl_set_fd", [&] { return Find(Fd) != nullptr ? Fail(ENOTSUP) : Fail(EBADF); });
  };
  Calls.GetInodeFlags = [this](int Fd, int& /*Flags*/) {
    return Locked("ioctl", [&] { return Find(Fd) != nullptr ? Fail(ENOTTY) : Fail(EBADF); });
  };
  Calls.FUtimens = [this](int Fd, const timespec* Times) {
    return Locked("futimens", [&] { return FUtimens(Fd, Times); });
  };
  Calls.FSync = [this](int Fd) { return Locked("fsync", [&] { return FSync(Fd); }); };
  Calls.Close = [this](int Fd) { return Locked("close", [&] { return Close(Fd); }); };
  Calls.RenameNoReplace = [this](int DirFd, const char* From, const char* To) {
    return Locked("renameat2", [&] { return Rename(DirFd, From, To, false); });
  };
  Calls.Rename = [this](int DirFd, const char* From, const char* To) {
    return Locked("renameat", [&] { return Rename(DirFd, From, To, true); });
  };
  Calls.SetStatusFlags = [this](int Fd, int /*Flags*/) {
    // The flags are ignored; only the descriptor is checked.
    return Locked("fcntl", [&] { return Find(Fd) != nullptr ? 0 : Fail(EBADF); });
  };
  Calls.Flock = [this](int Fd, int Operation) {
    return Locked("flock", [&] { return Flock(Fd, Operation); });
  };
  Calls.ListNames = [this](int DirFd, std::vector<std::string>& Names) {
    return Locked("getdents", [&] { return ListNames(DirFd, Names); });
  };
  Calls.LinkAt = [this](int FromDirFd, const char* From, int ToDirFd, const char* To, int Flags) {
    return Locked("linkat", [&] { return LinkAt(FromDirFd, From, ToDirFd, To, Flags); });
  };
  Calls.UnlinkAt = [this](int DirFd, const char* Name) {
    return Locked("unlinkat", [&] { return UnlinkAt(DirFd, Name); });
  };
  return Calls;
}

// A point is kept only while Recording_ is on and only if something changed since the last one, so
// calls that change nothing add no states. A point inside a call (WholeCall false) does not bump
// the counter and is labelled RecordedCalls_ + 1. That is the number the call's own whole-call
// point gets once it increments the counter.
void MemoryFileSystem::RecordCrashPoint(const char* What, bool WholeCall) {
  if (!Recording_) return;
  if (WholeCall) ++RecordedCalls_;
  if (!ChangedSincePoint_) return;
  CrashPoints_.push_back(
      {What + (" (call " + std::to_string(RecordedCalls_ + (WholeCall ? 0 : 1)) + ")"), Durable_,
       Pending_});
  ChangedSincePoint_ = false;
}

DiskAtCrash MemoryFileSystem::Now() const {
  std::lock_guard Lock(Mutex_);
  // The disk a crash right now would leave, taken under Mutex_, so it is consistent with any call
  // running on another thread.
  return {"the command's return", Durable_, Pending_};
}

// Test setup: the folder is written to both maps directly, not through Change, so it is durable at
// once, adds no crash point and counts no call. A path whose parent does not resolve is ignored
// without an error.
void MemoryFileSystem::AddFolder(const std::string& Path) {
  InodeNumber Folder = 0;
  std::string Name;
  if (Resolve(AT_FDCWD, Path, Folder, Name) != 0) return;
  const InodeNumber Number = NewInode(true, 0755);
  Live_[Folder].Entries[Name] = Number;
  Durable_[Folder].Entries[Name] = Number;
}

void MemoryFileSystem::AddFile(const std::string& Path, const std::string& Data, mode_t Mode,
                               timespec Modified, std::map<std::string, std::string> Attributes) {
  InodeNumber Folder = 0;
  std::string Name;
  if (Resolve(AT_FDCWD, Path, Folder, Name) != 0) return;
  const InodeNumber Number = NewInode(false, Mode);
  // Node is filled in Live_ first and then copied to Durable_, so the file's data, time and
  // attributes are durable from the start.
  Inode& Node = Live_[Number];
  Node.Data = Data;
  Node.Modified = Modified;
  Node.Attributes = std::move(Attributes);
  Durable_[Number] = Node;
  Live_[Folder].Entries[Name] = Number;
  Durable_[Folder].Entries[Name] = Number;
}

int MemoryFileSystem::Lookup(int DirFd, const std::string& Path, InodeNumber& Number) const {
  // Returns an errno value rather than -1 and leaves the inode reached in Number. An absolute path
  // or AT_FDCWD starts at the root, since there is no other current folder. A bad DirFd is
  // reported before an empty path.
  Number = RootInode;
  if (!Path.starts_with('/') && DirFd != AT_FDCWD) {
    const auto Open = Files_.find(DirFd);
    if (Open == Files_.end()) return EBADF;
    Number = Open->second.Number;
  }
  if (Path.empty()) return ENOENT;
  for (const std::string& Name : PathNames(Path)) {
    const Inode& Node = Live_.at(Number);
    // The folder check runs before each name is looked up, so "file/x" or "file/." gives ENOTDIR,
    // while "." parts are otherwise skipped.
    if (!Node.Folder) return ENOTDIR;
    if (Name == ".") continue;
    const auto Entry = Node.Entries.find(Name);
    if (Entry == Node.Entries.end()) return ENOENT;
    Number = Entry->second;
  }
  return 0;
}

int MemoryFileSystem::Resolve(int DirFd, const std::string& Path, InodeNumber& Folder,
                              std::string& Name) const {
  // Splits Path into the folder holding its last part and that part's name, for calls that add,
  // remove or rename an entry. "a/b" looks up "a" and names "b", "/b" looks up "/", and a bare "b"
  // looks up ".". A trailing slash leaves an empty name, which gives EINVAL.
  const std::size_t Slash = Path.find_last_of('/');
  Name = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
  if (Name.empty() || Name == "." || Name == "..") return EINVAL;
  const std::string FolderPath =
      Slash == std::string::npos ? "." : (Slash == 0 ? "/" : Path.substr(0, Slash));
  if (const int Error = Lookup(DirFd, FolderPath, Folder); Error != 0) return Error;
  return Live_.at(Folder).Folder ? 0 : ENOTDIR;
}

// The pointer points into Files_ and is valid only until Files_ gains or loses an entry.
MemoryFileSystem::OpenFile* MemoryFileSystem::Find(int Fd) {
  const auto Open = Files_.find(Fd);
  return Open == Files_.end() ? nullptr : &Open->second;
}

InodeNumber MemoryFileSystem::NewInode(bool Folder, mode_t Mode) {
  Inode Node;
  Node.Folder = Folder;
  // The mask keeps the permission and setuid, setgid and sticky bits. Owner and group are the
  // process's effective IDs, and each Clock_ tick gives a new whole-second time.
  Node.Mode = Mode & 07777;
  Node.Owner = geteuid();
  Node.Group = getegid();
  Node.Modified = Node.Changed = {++Clock_, 0};
  const InodeNumber Number = NextInode_++;
  // An inode is made with its first state; what makes it reachable (a
  // folder's entry) is a pending change of that folder.
  Live_[Number] = Node;
  Durable_[Number] = Node;
  return Number;
}

void MemoryFileSystem::Change(InodeNumber Number, std::string What,
                              std::function<void(Inode&)> Apply) {
  // The one path for changes that can be lost. Apply runs on Live_ now and is queued so
  // CrashStates can replay it over Durable_ with any earlier changes dropped; each closure must
  // therefore cope with the older state it may meet, as ChangeName's does. ChangedSincePoint_
  // makes the next RecordCrashPoint keep a point.
  Apply(Live_.at(Number));
  Pending_[Number].push_back({std::move(What), std::move(Apply)});
  ChangedSincePoint_ = true;
  // A change through a descriptor: the kernel takes the file's new
  // attributes from the reply.
  if (!Live_.at(Number).Folder) Forget(Number);
}

void MemoryFileSystem::Fill(const Inode& Node, InodeNumber Number, struct stat* Status) const {
  *Status = {};
  Status->st_dev = 0x42;
  Status->st_ino = Number;
  Status->st_mode = (Node.Folder ? S_IFDIR : S_IFREG) | Node.Mode;
  nlink_t Links = 0;
  // The link count scans every entry of every live inode, so a file that no folder names reports
  // 0, which LinkAt relies on. Folders report 2 whatever they hold.
  for (const auto& [Other, Folder] : Live_) {
    for (const auto& [Name, Entry] : Folder.Entries) Links += Entry == Number ? 1 : 0;
  }
  Status->st_nlink = Node.Folder ? 2 : Links;
  Status->st_uid = Node.Owner;
  Status->st_gid = Node.Group;
  Status->st_size = static_cast<off_t>(Node.Data.size());
  Status->st_blksize = 4096;
  // Blocks are 512-byte units rounded up: 1300 bytes give 3.
  Status->st_blocks = static_cast<blkcnt_t>((Node.Data.size() + 511) / 512);
  Status->st_atim = Node.Modified;
  Status->st_mtim = Node.Modified;
  Status->st_ctim = Node.Changed;
}

int MemoryFileSystem::OpenAt(int DirFd, const char* Name, int Flags, mode_t Mode) {
  InodeNumber Number = 0;
  bool Unnamed = false;
  // O_TMPFILE is tested as a whole mask because its bits include O_DIRECTORY's. Name is then the
  // folder, and the new inode is durable but named by no folder, so Reachable drops it after a
  // crash until a link to it is kept.
  if ((Flags & O_TMPFILE) == O_TMPFILE) {
    if (Refuse_.UnnamedFiles) return Fail(EOPNOTSUPP);
    InodeNumber Folder = 0;
    if (const int Error = Lookup(DirFd, Name, Folder); Error != 0) return Fail(Error);
    if (!Live_.at(Folder).Folder) return Fail(ENOTDIR);
    Number = NewInode(false, Mode);
    Unnamed = true;
  } else if ((Flags & O_CREAT) != 0) {
    InodeNumber Folder = 0;
    std::string Last;
    if (const int Error = Resolve(DirFd, Name, Folder, Last); Error != 0) return Fail(Error);
    const auto& Entries = Live_.at(Folder).Entries;
    // An existing name is opened again unless O_EXCL is set. A new name makes the inode durable at
    // once, but its folder entry is a pending change of the folder, so a crash may lose the name.
    if (const auto Entry = Entries.find(Last); Entry != Entries.end()) {
      if ((Flags & O_EXCL) != 0) return Fail(EEXIST);
      Number = Entry->second;
    } else {
      Number = NewInode(false, Mode);
      const timespec Time{++Clock_, 0};
      Change(Folder, "create " + Last, [Last, Number, Time](Inode& Node) {
        Node.Entries[Last] = Number;
        Node.Modified = Node.Changed = Time;
      });
    }
  } else if (const int Error = Lookup(DirFd, Name, Number); Error != 0) {
    return Fail(Error);
  }
  const Inode& Node = Live_.at(Number);
  // Unnamed files skip this check because O_TMPFILE carries the O_DIRECTORY bit.
  if ((Flags & O_DIRECTORY) != 0 && !Node.Folder && !Unnamed) return Fail(ENOTDIR);
  if (Node.Folder && (Flags & O_ACCMODE) != O_RDONLY) return Fail(EISDIR);
  // Truncation becomes a pending change only when there is data to drop.
  if ((Flags & O_TRUNC) != 0 && !Node.Data.empty()) {
    const timespec Time{++Clock_, 0};
    Change(Number, "truncate to 0", [Time](Inode& Changed) {
      Changed.Data.clear();
      Changed.Modified = Changed.Changed = Time;
    });
  }
  const int Fd = NextFd_++;
  Files_[Fd] = {Number, 0, Unnamed};
  return Fd;
}

ssize_t MemoryFileSystem::Read(int Fd, void* Buffer, size_t Count) {
  OpenFile* Open = Find(Fd);
  if (Open == nullptr) return Fail(EBADF);
  const Inode& Node = Live_.at(Open->Number);
  if (Node.Folder) return Fail(EISDIR);
  // Reads come from Live_, so they see changes that are not yet durable; reading records no
  // change.
  if (Open->Offset >= Node.Data.size()) return 0;
  const std::size_t Got = std::min<std::size_t>(Count, Node.Data.size() - Open->Offset);
  std::memcpy(Buffer, Node.Data.data() + Open->Offset, Got);
  Open->Offset += Got;
  return static_cast<ssize_t>(Got);
}

ssize_t MemoryFileSystem::Write(int Fd, const void* Buffer, size_t Count) {
  OpenFile* Open = Find(Fd);
  if (Open == nullptr) return Fail(EBADF);
  if (Live_.at(Open->Number).Folder) return Fail(EISDIR);
  const auto* Bytes = static_cast<const char*>(Buffer);
  const timespec Time{++Clock_, 0};
  // One pending change per sector: a power loss keeps or loses each one.
  for (std::size_t Done = 0; Done < Count;) {
    const std::uint64_t At = Open->Offset + Done;
    // Each piece runs to the next sector boundary. A 1300-byte write at offset 0 gives pieces of
    // 512, 512 and 276 bytes, the three sectors the tests expect.
    const std::size_t Length = std::min<std::size_t>(Count - Done, SectorSize - At % SectorSize);
    std::string Piece(Bytes + Done, Length);
    Change(Open->Number, "write " + std::to_string(Length) + " bytes at " + std::to_string(At),
           [At, Piece = std::move(Piece), Time](Inode& Node) {
             // Growing fills any gap with NUL bytes, so a later sector kept without an earlier
             // lost one leaves zeros before it.
             if (Node.Data.size() < At + Piece.size()) Node.Data.resize(At + Piece.size());
             Node.Data.replace(At, Piece.size(), Piece);
             Node.Modified = Node.Changed = Time;
           });
    Done += Length;
  }
  // The offset moves by the whole Count: a write here either fails or writes everything, never a
  // short count.
  Open->Offset += Count;
  return static_cast<ssize_t>(Count);
}

void MemoryFileSystem::LookAt(InodeNumber Number, struct stat* Status, bool Fresh) {
  const auto Cached = AttributeCache_.find(Number);
  // A cached status is served while it is younger than StaleAttributeCalls calls, unless Fresh is
  // set. For example, with a setting of 2, a status cached during call 5 holds until 7 and is
  // served during call 6 but not during call 7. Calls run from outside never store a status.
  if (!Fresh && Cached != AttributeCache_.end() && Cached->second.Until > CallCount_) {
    *Status = Cached->second.Status;
    return;
  }
  Fill(Live_.at(Number), Number, Status);
  if (Refuse_.StaleAttributeCalls != 0 && !Outside_) {
    AttributeCache_[Number] = {*Status, CallCount_ + Refuse_.StaleAttributeCalls};
  }
}

void MemoryFileSystem::Refresh(InodeNumber Number) {
  // Stores a fresh status as if a reply had carried it; does nothing when caching is off or the
  // call comes from outside.
  if (Refuse_.StaleAttributeCalls == 0 || Outside_) return;
  struct stat Status {};
  LookAt(Number, &Status, true);
}

void MemoryFileSystem::Forget(InodeNumber Number) {
  if (!Outside_) AttributeCache_.erase(Number);
}

void MemoryFileSystem::NameChanged(InodeNumber Number) {
  // With caching off, a rename, link or unlink leaves the file's inode untouched. With caching on,
  // the change time moves as a pending change, and Change's Forget is undone by putting the old
  // cache entry back.
  if (Refuse_.StaleAttributeCalls == 0) return;
  const auto Cached = AttributeCache_.find(Number);
  const std::optional<CachedStatus> Kept =
      Cached != AttributeCache_.end() ? std::optional(Cached->second) : std::nullopt;
  const timespec Time{++Clock_, 0};
  Change(Number, "change time", [Time](Inode& Node) { Node.Changed = Time; });
  // The cache is not told: it keeps showing the status from before.
  if (Kept) AttributeCache_[Number] = *Kept;
}

void MemoryFileSystem::FromOutside(const std::function<void()>& Body) {
  // Runs Body as another process acting on the disk, unseen by the cache: while Outside_ is set,
  // no status is stored or erased.
  Outside_ = true;
  Body();
  Outside_ = false;
}

int MemoryFileSystem::FStat(int Fd, struct stat* Status) {
  const OpenFile* Open = Find(Fd);
  if (Open == nullptr) return Fail(EBADF);
  LookAt(Open->Number, Status, false);
  return 0;
}

int MemoryFileSystem::FStatAt(int DirFd, const char* Name, struct stat* Status, int Flags) {
  // AT_STATX_FORCE_SYNC bypasses the attribute cache, as a forced sync lookup would.
  const bool Fresh = (Flags & AT_STATX_FORCE_SYNC) != 0;
  if ((Flags & AT_EMPTY_PATH) != 0 && *Name == '\0') {
    const OpenFile* Open = Find(DirFd);
    if (Open == nullptr) return Fail(EBADF);
    LookAt(Open->Number, Status, Fresh);
    return 0;
  }
  // No symbolic links here: following them or not is the same.
  InodeNumber Number = 0;
  if (const int Error = Lookup(DirFd, Name, Number); Error != 0) return Fail(Error);
  LookAt(Number, Status, Fresh);
  return 0;
}

int MemoryFileSystem::FStatVfs(int Fd, struct statvfs* Status) {
  // Gives fixed figures for any open descriptor, the same on every call.
  if (Find(Fd) == nullptr) return Fail(EBADF);
  *Status = {};
  Status->f_bsize = Status->f_frsize = 4096;
  Status->f_blocks = 1 << 20;
  Status->f_bfree = Status->f_bavail = 1 << 19;
  Status->f_namemax = 255;
  return 0;
}

int MemoryFileSystem::FChmod(int Fd, mode_t Mode) {
  const OpenFile* Open = Find(Fd);
  if (Open == nullptr) return Fail(EBADF);
  const timespec Time{++Clock_, 0};
  Change(Open->Number, "chmod", [Mode, Time](Inode& Node) {
    Node.Mode = Mode & 07777;
    Node.Changed = Time;
  });
  return 0;
}

int MemoryFileSystem::FTruncate(int Fd, off_t Length) {
  const OpenFile* Open = Find(Fd);
  if (Open == nullptr) return Fail(EBADF);
  // A negative length fails; a larger length pads with NUL bytes through resize.
  if (Length < 0) return Fail(EINVAL);
  const timespec Time{++Clock_, 0};
  const auto Size = static_cast<std::size_t>(Length);
  Change(Open->Number, "truncate to " + std::to_string(Size), [Size, Time](Inode& Node) {
    Node.Data.resize(Size);
    Node.Modified = Node.Changed = Time;
  });
  return 0;
}

ssize_t MemoryFileSystem::FGetXattr(int Fd, const char* Name, void* Value, size_t Size) {
  const OpenFile* Open = Find(Fd);
  if (Open == nullptr) return Fail(EBADF);
  const auto& Attributes = Live_.at(Open->Number).Attributes;
  const auto Found = Attributes.find(Name);
  if (Found == Attributes.end()) return Fail(ENODATA);
  // Size 0 asks for the length only, as getxattr does; a buffer that is too small gets ERANGE and
  // nothing is copied.
  if (Size == 0) return static_cast<ssize_t>(Found->second.size());
  if (Size < Found->second.size()) return Fail(ERANGE);
  std::memcpy(Value, Found->second.data(), Found->second.size());
  return static_cast<ssize_t>(Found->second.size());
}

int MemoryFileSystem::FSetXattr(int Fd, const char* Name, const void* Value, size_t Size,
                                int Flags) {
  const OpenFile* Open = Find(Fd);
  if (Open == nullptr) return Fail(EBADF);
  // XATTR_CREATE and XATTR_REPLACE are checked against Live_, so they see attributes that are
  // still pending.
  const bool Exists = Live_.at(Open->Number).Attributes.contains(Name);
  if ((Flags & XATTR_CREATE) != 0 && Exists) return Fail(EEXIST);
  if ((Flags & XATTR_REPLACE) != 0 && !Exists) return Fail(ENODATA);
  const timespec Time{++Clock_, 0};
  Change(Open->Number, std::string("set ") + Name,
         [Key = std::string(Name), Text = std::string(static_cast<const char*>(Value), Size),
          Time](Inode& Node) {
           Node.Attributes[Key] = Text;
           Node.Changed = Time;
         });
  return 0;
}

int MemoryFileSystem::FChown(int Fd, uid_t Owner, gid_t Group) {
  const OpenFile* Open = Find(Fd);
  if (Open == nullptr) return Fail(EBADF);
  const timespec Time{++Clock_, 0};
  Change(Open->Number, "chown", [Owner, Group, Time](Inode& Node) {
    // An owner or group of -1 leaves that one unchanged, as with fchown; the change time moves
    // either way.
    if (Owner != static_cast<uid_t>(-1)) Node.Owner = Owner;
    if (Group != static_cast<gid_t>(-1)) Node.Group = Group;
    Node.Changed = Time;
  });
  return 0;
}

int MemoryFileSystem::FUtimens(int Fd, const timespec* Times) {
  const OpenFile* Open = Find(Fd);
  if (Open == nullptr) return Fail(EBADF);
  const timespec Now{++Clock_, 0};
  // Access times are not kept; only the modification time counts.
  const timespec Modified = Times == nullptr || Times[1].tv_nsec == UTIME_NOW ? Now : Times[1];
  if (Times != nullptr && Times[1].tv_nsec == UTIME_OMIT) return 0;
  Change(Open->Number, "futimens", [Modified, Now](Inode& Node) {
    Node.Modified = Modified;
    Node.Changed = Now;
  });
  return 0;
}

int MemoryFileSystem::FSync(int Fd) {
  const OpenFile* Open = Find(Fd);
  if (Open == nullptr) return Fail(EBADF);
  // The live inode is copied whole into Durable_, so all of its pending changes become kept at
  // once. A file's fsync makes its data durable but not its folder entry, and a folder's fsync
  // makes its names durable but not the files' data.
  Durable_[Open->Number] = Live_.at(Open->Number);
  // A point is due only if the inode had pending changes; an fsync with nothing pending changes no
  // crash state.
  if (Pending_.erase(Open->Number) != 0) ChangedSincePoint_ = true;
  return 0;
}

int MemoryFileSystem::Close(int Fd) {
  const OpenFile* Open = Find(Fd);
  if (Open == nullptr) return Fail(EBADF);
  const InodeNumber Number = Open->Number;
  Files_.erase(Fd);
  // Every lock held through this descriptor is released with it.
  std::erase_if(Locks_, [Fd](const auto& Lock) { return Lock.second == Fd; });
  // The last close of a hidden file removes it, as the driver does.
  if (const auto Hidden = Hidden_.find(Number); Hidden != Hidden_.end() && !IsOpen(Number)) {
    const InodeNumber Folder = Hidden->second.first;
    const std::string Name = Hidden->second.second;
    Hidden_.erase(Hidden);
    const timespec Time{++Clock_, 0};
    Change(Folder, "unlink " + Name + " at its last close", [Name, Time](Inode& Node) {
      Node.Entries.erase(Name);
      Node.Modified = Node.Changed = Time;
    });
  }
  return 0;
}

// Scans every open descriptor, so an inode counts as open while any descriptor for it remains.
bool MemoryFileSystem::IsOpen(InodeNumber Number) const {
  return std::any_of(Files_.begin(), Files_.end(),
                     [Number](const auto& Open) { return Open.second.Number == Number; });
}

void MemoryFileSystem::Hide(InodeNumber Folder, const std::string& Name, InodeNumber Number) {
  // The hidden name is the prefix followed by NextHidden_ as eight hex digits, highest digit
  // first; the first one is ".fuse_hidden00000000". It is recorded in Hidden_ so that the last
  // Close removes the name.
  static const char Digits[] = "0123456789abcdef";
  std::string Hidden(FuseHiddenPrefix);
  for (int Shift = 28; Shift >= 0; Shift -= 4) Hidden += Digits[(NextHidden_ >> Shift) & 0xf];
  ++NextHidden_;
  ChangeName(Folder, Name, Hidden, " (open)");
  Hidden_[Number] = {Folder, Hidden};
}

void MemoryFileSystem::ChangeName(InodeNumber Folder, const std::string& From,
                                  const std::string& To, const std::string& Note) {
  const timespec Time{++Clock_, 0};
  // When To already names an entry, that entry is overwritten, so its old inode loses this name.
  Change(Folder, "rename " + From + " to " + To + Note, [From, To, Time](Inode& Node) {
    const auto Entry = Node.Entries.find(From);
    // Kept without the change that made From: nothing to rename.
    if (Entry == Node.Entries.end()) return;
    const InodeNumber Number = Entry->second;
    Node.Entries.erase(Entry);
    Node.Entries[To] = Number;
    Node.Modified = Node.Changed = Time;
  });
}

int MemoryFileSystem::Flock(int Fd, int Operation) {
  const OpenFile* Open = Find(Fd);
  if (Open == nullptr) return Fail(EBADF);
  // Locks are kept per inode, with the holding descriptor. Locking again through the same Fd
  // succeeds, and an unlock through another descriptor leaves the lock in place.
  const auto Held = Locks_.find(Open->Number);
  if ((Operation & LOCK_UN) != 0) {
    if (Held != Locks_.end() && Held->second == Fd) Locks_.erase(Held);
    return 0;
  }
  // Shared and exclusive locks alike are taken as exclusive: the commands
  // only take exclusive ones.
  if (Held != Locks_.end() && Held->second != Fd) {
    if ((Operation & LOCK_NB) != 0) return Fail(EWOULDBLOCK);
    return Fail(EDEADLK);  // one thread: waiting would never end
  }
  Locks_[Open->Number] = Fd;
  return 0;
}

int MemoryFileSystem::ListNames(int DirFd, std::vector<std::string>& Names) {
  InodeNumber Folder = 0;
  // Returns the error number itself rather than -1 with errno, and appends to Names without
  // clearing it first.
  if (const int Error = Lookup(DirFd, ".", Folder); Error != 0) return Error;
  if (!Live_.at(Folder).Folder) return ENOTDIR;
  for (const auto& [Name, Number] : Live_.at(Folder).Entries) Names.push_back(Name);
  return 0;
}

int MemoryFileSystem::Rename(int DirFd, const char* From, const char* To, bool Replace) {
  // With RenameNoReplace refused, the no-replace call fails before any lookup, so the commands
  // must fall back to a plain rename.
  if (!Replace && Refuse_.RenameNoReplace) return Fail(EINVAL);
  InodeNumber Folder = 0, ToFolder = 0;
  std::string FromName, ToName;
  if (const int Error = Resolve(DirFd, From, Folder, FromName); Error != 0) return Fail(Error);
  if (const int Error = Resolve(DirFd, To, ToFolder, ToName); Error != 0) return Fail(Error);
  if (ToFolder != Folder) return Fail(EXDEV);  // not needed by the commands
  const auto& Entries = Live_.at(Folder).Entries;
  if (!Entries.contains(FromName)) return Fail(ENOENT);
  if (!Replace && Entries.contains(ToName)) return Fail(EEXIST);
  // A folder target is refused; replacing a file is allowed only in the replacing rename.
  if (const auto Over = Entries.find(ToName);
      Over != Entries.end() && Live_.at(Over->second).Folder) {
    return Fail(EISDIR);
  }
  // Under HidesOpenFiles, an open target that is a different inode is first moved to a hidden
  // name, and a crash point is recorded between the two renames. Renaming a name onto the same
  // inode skips this.
  if (const auto Over = Entries.find(ToName); Refuse_.HidesOpenFiles && Over != Entries.end() &&
                                              Over->second != Entries.at(FromName) &&
                                              IsOpen(Over->second)) {
    // Two steps, and a crash may fall between them.
    Hide(Folder, ToName, Over->second);
    RecordCrashPoint("renameat's first step, the open target hidden,", false);
  }
  // Moved is read before ChangeName because Entries refers to the live folder, and after the
  // rename FromName is no longer in it.
  const InodeNumber Moved = Entries.at(FromName);
  ChangeName(Folder, FromName, ToName, "");
  NameChanged(Moved);
  return 0;
}

int MemoryFileSystem::LinkAt(int FromDirFd, const char* From, int ToDirFd, const char* To,
                             int Flags) {
  if (Refuse_.HardLinks) return Fail(EPERM);
  InodeNumber Number = 0;
  const std::string Source = From;
  if ((Flags & AT_EMPTY_PATH) != 0 && Source.empty()) {
    // As for a user without CAP_DAC_READ_SEARCH.
    return Fail(ENOENT);
  }
  // "/proc/self/fd/N" with AT_SYMLINK_FOLLOW links the file open as N. A file no folder names can
  // be linked this way only if it was opened with O_TMPFILE; a removed file gives ENOENT.
  if ((Flags & AT_SYMLINK_FOLLOW) != 0 && Source.starts_with(ProcFdPrefix)) {
    const OpenFile* Open = Find(std::atoi(Source.c_str() + std::strlen(ProcFdPrefix)));
    if (Open == nullptr) return Fail(ENOENT);
    Number = Open->Number;
    struct stat Status {};
    Fill(Live_.at(Number), Number, &Status);
    if (Status.st_nlink == 0 && !Open->Unnamed) return Fail(ENOENT);
  } else if (const int Error = Lookup(FromDirFd, Source, Number); Error != 0) {
    return Fail(Error);
  }
  // Folders cannot get a second name.
  if (Live_.at(Number).Folder) return Fail(EPERM);
  InodeNumber Folder = 0;
  std::string Name;
  if (const int Error = Resolve(ToDirFd, To, Folder, Name); Error != 0) return Fail(Error);
  if (Live_.at(Folder).Entries.contains(Name)) return Fail(EEXIST);
  const timespec Time{++Clock_, 0};
  // The new name is a pending change of the target folder, so a crash may lose it even after the
  // file's own fsync, as the unnamed-file test expects.
  Change(Folder, "link " + Name, [Name, Number, Time](Inode& Node) {
    Node.Entries[Name] = Number;
    Node.Modified = Node.Changed = Time;
  });
  NameChanged(Number);
  // The reply to a link carries the file's attributes, which the cache keeps.
  Refresh(Number);
  return 0;
}

int MemoryFileSystem::UnlinkAt(int DirFd, const char* Name) {
  InodeNumber Folder = 0, Number = 0;
  std::string Last;
  // Resolve finds the folder and last name, and Lookup finds the inode, so a missing name gives
  // ENOENT before anything changes.
  if (const int Error = Resolve(DirFd, Name, Folder, Last); Error != 0) return Fail(Error);
  if (const int Error = Lookup(DirFd, Name, Number); Error != 0) return Fail(Error);
  if (Live_.at(Number).Folder) return Fail(EISDIR);
  // Under HidesOpenFiles, an open file is renamed to a hidden name instead of being removed; its
  // last Close removes that name later.
  if (Refuse_.HidesOpenFiles && IsOpen(Number)) {
    Hide(Folder, Last, Number);
    return 0;
  }
  const timespec Time{++Clock_, 0};
  Change(Folder, "unlink " + Last, [Last, Time](Inode& Node) {
    Node.Entries.erase(Last);
    Node.Modified = Node.Changed = Time;
  });
  NameChanged(Number);
  return 0;
}

}  // namespace quenmire::testing
