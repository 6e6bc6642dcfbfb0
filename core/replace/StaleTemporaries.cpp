#include "core/replace/StaleTemporaries.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <new>
#include <optional>
#include <vector>

#include "core/format/FormatFacts.h"
#include "core/replace/AsideName.h"
#include "core/replace/TemporaryName.h"

namespace quenmire {

namespace {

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

// Names that are no user's file: the commands' hidden files and those a
// FUSE file system hides open files under.
bool IsHiddenFileOfOthers(std::string_view Name) {
  return Name.starts_with(".quenmire-") || Name.starts_with(".fuse_hidden");
}

// The folder's names by the digits of the file a temporary would belong to:
// the file itself (its original), and the results made from it (Encrypt:
// Name.qnm from Name; Decrypt: Name from Name.qnm). A change of key's result
// has its original's name.
std::multimap<std::string, std::string> NamesByFileDigits(const std::vector<std::string>& Names) {
  std::multimap<std::string, std::string> Holders;
  for (const std::string& Name : Names) {
    if (IsHiddenFileOfOthers(Name)) continue;
    Holders.emplace(NameDigits(Name), Name);
    Holders.emplace(NameDigits(EncryptedName(Name)), Name);
    if (IsEncryptedName(Name)) Holders.emplace(NameDigits(PlainName(Name)), Name);
  }
  return Holders;
}

// True when Name holds a whole file: an ordinary file, and not the empty
// file with no permission bits that reserves a name for a result. A file
// system that keeps no permission bits of its own (rclone shows every file
// as 0644) shows a reservation as an ordinary empty file, so an empty file
// beside a temporary that has contents is not taken for the whole file
// either: the temporary stays (reported) rather than risk the only copy.
bool HoldsWholeFile(int FolderFd, const std::string& Name, bool TemporaryHasContents,
                    const FileSystemCalls& Calls) {
  struct stat Status {};
  if (Calls.FStatAt(FolderFd, Name.c_str(), &Status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(Status.st_mode)) {
    return false;
  }
  return Status.st_size != 0 || ((Status.st_mode & 07777) != 0 && !TemporaryHasContents);
}

// True when Name is a temporary file that no command holds: a regular file
// (links are not followed) whose lock is free, still under that name.
bool IsStale(int FolderFd, const std::string& Name, const FileSystemCalls& Calls) {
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
  // Closed (the lock goes) before any removal: a FUSE file system would
  // hide a file still open under a name of its own instead of removing it.
  Calls.Close(Fd);
  return Stale;
}

}  // namespace

bool IsTemporaryName(std::string_view Name) {
  return TemporaryFileDigits(Name).has_value() || IsOlderTemporaryName(Name);
}

void RemoveStaleTemporaries(int FolderFd, const FileSystemCalls& Calls,
                            const std::function<void(const std::string& Name)>& Removed,
                            const std::function<void(const std::string& Name)>& Left) {
  std::vector<std::string> Names;
  try {
    // A listing that stops early still gives the names read so far.
    Calls.ListNames(FolderFd, Names);
    std::optional<std::multimap<std::string, std::string>> Holders;
    for (const std::string& Name : Names) {
      const std::optional<std::string> Digits = TemporaryFileDigits(Name);
      if ((!Digits && !IsOlderTemporaryName(Name)) || !IsStale(FolderFd, Name, Calls)) continue;
      // Removed only when its file is whole under the name it had or under
      // a result's name; else it may be the only whole copy (an older
      // version's name tells no file).
      bool FileThere = false;
      if (Digits) {
        if (!Holders) Holders = NamesByFileDigits(Names);
        struct stat Temporary {};
        // A temporary whose size cannot be read counts as one with contents.
        const bool TemporaryHasContents =
            Calls.FStatAt(FolderFd, Name.c_str(), &Temporary, AT_SYMLINK_NOFOLLOW) != 0 ||
            Temporary.st_size != 0;
        const auto [First, Last] = Holders->equal_range(*Digits);
        for (auto Holder = First; Holder != Last && !FileThere; ++Holder) {
          FileThere = HoldsWholeFile(FolderFd, Holder->second, TemporaryHasContents, Calls);
        }
      }
      if (FileThere) {
        if (Calls.UnlinkAt(FolderFd, Name.c_str()) == 0 && Removed) Removed(Name);
      } else if (Left) {
        Left(Name);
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

int LockNewTemporary(int FolderFd, const std::string& Name, int Fd, const FileSystemCalls& Calls) {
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
