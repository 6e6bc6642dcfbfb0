#include "StaleOriginals.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <new>
#include <set>
#include <string_view>
#include <vector>

#include "AsideName.h"
#include "FormatFacts.h"
#include "RenameWithoutReplacing.h"

namespace quenmire {

namespace {

// The name the file under Aside had: one whose aside name is Aside and that
// a result beside it comes from (Encrypt: Name gave Name.qnm; Decrypt:
// Name.qnm gave Name). Empty when none is.
std::string FormerName(const std::string& Aside, const std::set<std::string>& Names) {
  for (const std::string& Result : Names) {
    std::string Candidates[2] = {Result + std::string(EncryptedExtension), {}};
    if (Result.ends_with(EncryptedExtension)) {
      Candidates[1] = Result.substr(0, Result.size() - EncryptedExtension.size());
    }
    for (const std::string& Candidate : Candidates) {
      if (!Candidate.empty() && AsideNameFor(Candidate) == Aside) return Candidate;
    }
  }
  return {};
}

bool PutBackIfStale(int FolderFd, const std::string& Aside, const std::string& Name,
                    const FileSystemCalls& Calls) {
  const int Fd = Calls.OpenAt(FolderFd, Aside.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (Fd < 0) return false;
  struct stat Status {};
  // The lock is held by a command that has the file aside now.
  const bool PutBack =
      Calls.FStat(Fd, &Status) == 0 && S_ISREG(Status.st_mode) &&
      Calls.Flock(Fd, LOCK_EX | LOCK_NB) == 0 &&
      RenameWithoutReplacing(FolderFd, Aside, Name, RenameWays::WithoutLink, Calls) == 0;
  Calls.Close(Fd);
  return PutBack;
}

}  // namespace

void PutBackStaleOriginals(int FolderFd, const FileSystemCalls& Calls,
                           const std::function<void(const std::string& Name)>& PutBack) {
  try {
    std::vector<std::string> Listed;
    Calls.ListNames(FolderFd, Listed);
    const std::set<std::string> Names(Listed.begin(), Listed.end());
    for (const std::string& Aside : Listed) {
      if (!IsAsideName(Aside)) continue;
      const std::string Name = FormerName(Aside, Names);
      if (Name.empty() || Names.contains(Name)) continue;
      if (PutBackIfStale(FolderFd, Aside, Name, Calls) && PutBack) PutBack(Name);
    }
  } catch (const std::bad_alloc&) {
    // Out of memory: what is left stays for the next command.
  }
}

}  // namespace quenmire
