#include "core/replace/StaleOriginals.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <new>
#include <set>
#include <string_view>
#include <vector>

#include "core/format/FormatFacts.h"
#include "core/replace/AsideName.h"
#include "core/replace/RenameWithoutReplacing.h"

namespace quenmire {

namespace {

// The name the file under Aside had: one whose aside name is Aside and that
// a result beside it comes from (Encrypt: Name gave Name.qnm; Decrypt:
// Name.qnm gave Name). Empty when none is.
std::string FormerName(const std::string& Aside, const std::set<std::string>& Names) {
  for (const std::string& Result : Names) {
    std::string Candidates[2] = {EncryptedName(Result), {}};
    if (IsEncryptedName(Result)) Candidates[1] = PlainName(Result);
    for (const std::string& Candidate : Candidates) {
      if (!Candidate.empty() && AsideNameFor(Candidate) == Aside) return Candidate;
    }
  }
  return {};
}

// True when a file under a name whose aside name is Aside stands in the
// folder: the file is back under its name.
bool FileIsBack(int FolderFd, const std::string& Aside, const std::set<std::string>& Names,
                const FileSystemCalls& Calls) {
  for (const std::string& Name : Names) {
    struct stat Status {};
    if (!IsAsideName(Name) && AsideNameFor(Name) == Aside &&
        Calls.FStatAt(FolderFd, Name.c_str(), &Status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(Status.st_mode)) {
      return true;
    }
  }
  return false;
}

enum class Outcome { Left, PutBack, Removed };

// Puts the file under Aside back under Name (Back: its name holds a file
// already), or removes it when it is empty: the reservation of the aside
// name that a crash left before the move, or an empty file, which holds
// nothing the result or the file under its name does not.
Outcome TidyIfStale(int FolderFd, const std::string& Aside, const std::string& Name, bool Back,
                    const FileSystemCalls& Calls) {
  const int Fd = Calls.OpenAt(FolderFd, Aside.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (Fd < 0) return Outcome::Left;
  struct stat Status {};
  // The lock is held by a command that has the file aside now.
  const bool Stale = Calls.FStat(Fd, &Status) == 0 && S_ISREG(Status.st_mode) &&
                     Calls.Flock(Fd, LOCK_EX | LOCK_NB) == 0;
  if (!Stale || Status.st_size != 0) {
    const bool PutBack =
        Stale && !Back &&
        RenameWithoutReplacing(FolderFd, Aside, Name, RenameWays::WithoutLink, Calls) == 0;
    Calls.Close(Fd);
    return PutBack ? Outcome::PutBack : Outcome::Left;
  }
  // Closed before the removal: a FUSE file system would hide an open file
  // instead. Removed only while it is still that empty file.
  Calls.Close(Fd);
  struct stat Now {};
  if (Calls.FStatAt(FolderFd, Aside.c_str(), &Now, AT_SYMLINK_NOFOLLOW) != 0 ||
      Now.st_dev != Status.st_dev || Now.st_ino != Status.st_ino || Now.st_size != 0 ||
      Calls.UnlinkAt(FolderFd, Aside.c_str()) != 0) {
    return Outcome::Left;
  }
  return Outcome::Removed;
}

}  // namespace

void PutBackStaleOriginals(int FolderFd, const FileSystemCalls& Calls,
                           const std::function<void(const std::string& Name)>& PutBack,
                           const std::function<void(const std::string& Aside)>& Removed) {
  try {
    std::vector<std::string> Listed;
    Calls.ListNames(FolderFd, Listed);
    const std::set<std::string> Names(Listed.begin(), Listed.end());
    for (const std::string& Aside : Listed) {
      if (!IsAsideName(Aside)) continue;
      const std::string Name = FormerName(Aside, Names);
      const bool Back = FileIsBack(FolderFd, Aside, Names, Calls);
      if (Name.empty() && !Back) continue;
      switch (TidyIfStale(FolderFd, Aside, Name, Back, Calls)) {
        case Outcome::Left: break;
        case Outcome::PutBack:
          if (PutBack) PutBack(Name);
          break;
        case Outcome::Removed:
          if (Removed) Removed(Aside);
          break;
      }
    }
  } catch (const std::bad_alloc&) {
    // Out of memory: what is left stays for the next command.
  }
}

}  // namespace quenmire
