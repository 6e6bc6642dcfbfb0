#include "cli/FileTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/ErrorText.h"

namespace quenmire {

namespace {

// Reads the names in the folder open as Fd (which it closes).
int ReadNames(int Fd, std::vector<std::string>& Names) {
  DIR* Folder = ::fdopendir(Fd);
  if (Folder == nullptr) {
    const int Error = errno;
    ::close(Fd);
    return Error;
  }
  errno = 0;
  // The stream is this call's own, and glibc's readdir shares nothing
  // between streams (readdir_r is deprecated).
  // NOLINTNEXTLINE(concurrency-mt-unsafe)
  while (const dirent* Entry = ::readdir(Folder)) {
    const std::string Name = Entry->d_name;
    if (Name != "." && Name != "..") Names.push_back(Name);
    errno = 0;
  }
  const int Error = errno;
  ::closedir(Folder);
  std::sort(Names.begin(), Names.end());
  return Error;
}

void Walk(int ParentFd, const std::string& Path, const char* Name,
          bool (*Take)(std::string_view Name), std::vector<TreeEntry>& Entries) {
  const int Fd = ::openat(ParentFd, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  std::vector<std::string> Names;
  const int Error = Fd < 0 ? errno : ReadNames(Fd, Names);
  if (Error != 0) {
    Entries.push_back({Path, std::string("cannot read the folder: ") + ErrorText(Error)});
    if (Names.empty()) return;
  }
  // Opened again by name for each entry's status: the folder's descriptor
  // went with fdopendir.
  const int Again = ::openat(ParentFd, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (Again < 0) {
    // Changed since it was read: its files are not silently left out.
    Entries.push_back({Path, std::string("cannot read the folder: ") + ErrorText(errno)});
    return;
  }
  for (const std::string& Child : Names) {
    std::string ChildPath = Path;
    if (!ChildPath.ends_with('/')) ChildPath += '/';
    ChildPath += Child;
    struct stat Status {};
    if (::fstatat(Again, Child.c_str(), &Status, AT_SYMLINK_NOFOLLOW) != 0) {
      Entries.push_back({ChildPath, std::string("cannot look at it: ") + ErrorText(errno)});
    } else if (S_ISDIR(Status.st_mode)) {
      Walk(Again, ChildPath, Child.c_str(), Take, Entries);
    } else if (S_ISLNK(Status.st_mode)) {
      Entries.push_back({ChildPath, "skipped: a link (links are not followed)"});
    } else if (!S_ISREG(Status.st_mode)) {
      Entries.push_back({ChildPath, "skipped: not an ordinary file"});
    } else if (IsOwnTemporaryName(Child)) {
      Entries.push_back({ChildPath, "skipped: a temporary file of Quenmire's"});
    } else if (Take(Child)) {
      Entries.push_back({ChildPath, {}});
    }
  }
  ::close(Again);
}

}  // namespace

bool IsOwnTemporaryName(const std::string& Name) {
  return Name.starts_with(".quenmire-") && Name.ends_with(".tmp");
}

std::vector<TreeEntry> ListTree(const std::string& Folder, bool (*Take)(std::string_view Name)) {
  std::vector<TreeEntry> Entries;
  Walk(AT_FDCWD, Folder, Folder.c_str(), Take, Entries);
  return Entries;
}

}  // namespace quenmire
