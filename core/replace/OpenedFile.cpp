#include "core/replace/OpenedFile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace quenmire {

namespace {

bool SameTime(const timespec& First, const timespec& Second) {
  return First.tv_sec == Second.tv_sec && First.tv_nsec == Second.tv_nsec;
}

bool SameFileOfSameSize(const struct stat& Before, const struct stat& Now) {
  return Before.st_dev == Now.st_dev && Before.st_ino == Now.st_ino &&
         Before.st_size == Now.st_size;
}

bool SameUnchangedFile(const struct stat& Before, const struct stat& Now) {
  return SameFileOfSameSize(Before, Now) && SameTime(Before.st_mtim, Now.st_mtim) &&
         SameTime(Before.st_ctim, Now.st_ctim);
}

// The file's status as the file system has it now, not as a cache remembers
// it: a FUSE mount (mergerfs) answers a plain stat for about a second with
// the link count and change time from before the naming that the previous
// command did, and a refresh in the middle of a command would look like a
// change.
constexpr int Fresh = AT_STATX_FORCE_SYNC;

int FreshStatus(int Fd, struct stat* Status, const FileSystemCalls& Calls) {
  return Calls.FStatAt(Fd, "", Status, AT_EMPTY_PATH | Fresh);
}

}  // namespace

OpenedFile::OpenedFile(const FileSystemCalls& Calls) : Calls_(Calls), Reading_(Calls) {
  Reading_.Read = [this](int Fd, void* Buffer, size_t Count) {
    const ssize_t Done = Calls_.Read(Fd, Buffer, Count);
    if (Done > 0 && Fd == FileFd_) Digest_.Add(Buffer, static_cast<std::size_t>(Done));
    return Done;
  };
}

OpenedFile::~OpenedFile() {
  // Both were only read: closing them cannot lose data.
  if (FileFd_ >= 0) Calls_.Close(FileFd_);
  if (FolderFd_ >= 0) Calls_.Close(FolderFd_);
}

int OpenedFile::Open(const std::string& Path, Step& FailedStep) {
  Parts_ = SplitPath(Path);
  FailedStep = Step::OpenFolder;
  // O_RDONLY rather than O_PATH: the folder is also synced and asked for room.
  FolderFd_ = Calls_.OpenAt(AT_FDCWD, Parts_.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (FolderFd_ < 0) return errno;

  FailedStep = Step::OpenFile;
  // O_NONBLOCK keeps a FIFO put in the file's place from blocking the open.
  FileFd_ = Calls_.OpenAt(FolderFd_, Parts_.Name.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
  if (FileFd_ < 0) return errno;
  if (FreshStatus(FileFd_, &Identity_, Calls_) != 0) return errno;
  if (!S_ISREG(Identity_.st_mode)) return EINVAL;
  // An ordinary file: the flag goes, since a FUSE or network file system may
  // answer a read with EAGAIN while it is set.
  if (Calls_.SetStatusFlags(FileFd_, 0) != 0) return errno;
  return 0;
}

void OpenedFile::CloseFile() {
  // Only read: closing it cannot lose data.
  if (FileFd_ >= 0) Calls_.Close(FileFd_);
  FileFd_ = -1;
}

bool OpenedFile::Unchanged() {
  struct stat Now {};
  if (FreshStatus(FileFd_, &Now, Calls_) != 0 || !StillTheFileRead(Now)) return false;
  if (Calls_.FStatAt(FolderFd_, Parts_.Name.c_str(), &Now, AT_SYMLINK_NOFOLLOW | Fresh) != 0 ||
      !StillTheFileRead(Now)) {
    return false;
  }
  struct stat Folder {};
  if (Calls_.FStat(FolderFd_, &Folder) != 0 ||
      Calls_.FStatAt(AT_FDCWD, Parts_.Folder.c_str(), &Now, 0) != 0) {
    return false;
  }
  return Folder.st_dev == Now.st_dev && Folder.st_ino == Now.st_ino;
}

bool OpenedFile::StillTheFileRead(const struct stat& Now) {
  if (SameUnchangedFile(Identity_, Now)) return true;
  if (!SameFileOfSameSize(Identity_, Now) || !SameContents()) return false;
  // Its times from now on: a later check compares with these.
  Identity_.st_mtim = Now.st_mtim;
  Identity_.st_ctim = Now.st_ctim;
  return true;
}

bool OpenedFile::SameContents() const {
  if (FileFd_ < 0 || Digest_.Length() != static_cast<std::uint64_t>(Identity_.st_size)) {
    return false;
  }
  // A descriptor of its own, read from the start: the command's stays where
  // it is.
  const std::string Entry = "/proc/self/fd/" + std::to_string(FileFd_);
  const int Fd = Calls_.OpenAt(AT_FDCWD, Entry.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC, 0);
  if (Fd < 0) return false;
  ContentDigest Again;
  unsigned char Buffer[1 << 16];
  ssize_t Done = 0;
  while ((Done = Calls_.Read(Fd, Buffer, sizeof Buffer)) > 0) {
    Again.Add(Buffer, static_cast<std::size_t>(Done));
  }
  Calls_.Close(Fd);
  return Done == 0 && Again.Length() == Digest_.Length() && Again.Value() == Digest_.Value();
}

}  // namespace quenmire
