#include "StaleTemporaries.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <new>
#include <vector>

namespace quenmire {

namespace {

constexpr std::string_view TemporaryPrefix = ".quenmire-";
constexpr std::string_view TemporarySuffix = ".tmp";
constexpr std::size_t TemporaryDigits = 16;

bool IsLowerHexDigit(char Digit) {
  return (Digit >= '0' && Digit <= '9') || (Digit >= 'a' && Digit <= 'f');
}

bool SameFile(const struct stat& One, const struct stat& Other) {
  return One.st_dev == Other.st_dev && One.st_ino == Other.st_ino;
}

// True while Name in FolderFd is the file open as Fd.
bool NameLeadsTo(int FolderFd, const std::string& Name, int Fd, const FileSystemCalls& Calls) {
  struct stat Open {};
  struct stat Named {};
  return Calls.FStat(Fd, &Open) == 0 &&
         Calls.FStatAt(FolderFd, Name.c_str(), &Named, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(Open, Named);
}

// Removes Name when it is a stale temporary file; true when it was removed.
bool RemoveIfStale(int FolderFd, const std::string& Name, const FileSystemCalls& Calls) {
  // O_NOFOLLOW: a link under the name is not followed (and fails to open);
  // O_NONBLOCK: a FIFO under the name does not hold the command up.
  const int Fd = Calls.OpenAt(FolderFd, Name.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (Fd < 0) return false;
  struct stat Status {};
  // The lock is free only when no command holds the file.
  const bool Stale = Calls.FStat(Fd, &Status) == 0 && S_ISREG(Status.st_mode) &&
                     Calls.Flock(Fd, LOCK_EX | LOCK_NB) == 0 &&
                     NameLeadsTo(FolderFd, Name, Fd, Calls);
  // Closed (the lock goes) before the removal: a FUSE file system would
  // hide a file still open under a name of its own instead of removing it.
  Calls.Close(Fd);
  return Stale && Calls.UnlinkAt(FolderFd, Name.c_str()) == 0;
}

}  // namespace

bool IsTemporaryName(std::string_view Name) {
  if (Name.size() != TemporaryPrefix.size() + TemporaryDigits + TemporarySuffix.size() ||
      !Name.starts_with(TemporaryPrefix) || !Name.ends_with(TemporarySuffix)) {
    return false;
  }
  const std::string_view Digits = Name.substr(TemporaryPrefix.size(), TemporaryDigits);
  for (const char Digit : Digits) {
    if (!IsLowerHexDigit(Digit)) return false;
  }
  return true;
}

void RemoveStaleTemporaries(int FolderFd, const FileSystemCalls& Calls,
                            const std::function<void(const std::string& Name)>& Removed) {
  std::vector<std::string> Names;
  try {
    // A listing that stops early still gives the names read so far.
    Calls.ListNames(FolderFd, Names);
    for (const std::string& Name : Names) {
      if (IsTemporaryName(Name) && RemoveIfStale(FolderFd, Name, Calls) && Removed) {
        Removed(Name);
      }
    }
  } catch (const std::bad_alloc&) {
    // Out of memory: what is left stays for the next command.
  }
}

std::string JoinedPath(const std::string& Path, const std::string& Folder,
                       const std::string& Name) {
  if (Path.find('/') == std::string::npos) return Name;
  return Folder == "/" ? "/" + Name : Folder + "/" + Name;
}

int HoldTemporary(int FolderFd, const std::string& Name, int Fd, const FileSystemCalls& Calls) {
  if (Calls.Flock(Fd, LOCK_EX | LOCK_NB) != 0) {
    // Another command took the lock: it found the file unlocked and is
    // removing it.
    if (errno == EWOULDBLOCK) return ENOENT;
    return errno;
  }
  // Locked, but a sweep may have taken and removed the name just before.
  return NameLeadsTo(FolderFd, Name, Fd, Calls) ? 0 : ENOENT;
}

}  // namespace quenmire
