#include "OpenedFile.h"

#include <fcntl.h>

#include <cerrno>

namespace quenmire {

namespace {

bool SameTime(const timespec& First, const timespec& Second) {
  return First.tv_sec == Second.tv_sec && First.tv_nsec == Second.tv_nsec;
}

bool SameUnchangedFile(const struct stat& Before, const struct stat& Now) {
  return Before.st_dev == Now.st_dev && Before.st_ino == Now.st_ino &&
         Before.st_size == Now.st_size && SameTime(Before.st_mtim, Now.st_mtim) &&
         SameTime(Before.st_ctim, Now.st_ctim);
}

}  // namespace

OpenedFile::OpenedFile(const FileSystemCalls& Calls) : Calls_(Calls) {}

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
  if (Calls_.FStat(FileFd_, &Identity_) != 0) return errno;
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

bool OpenedFile::Unchanged() const {
  struct stat Now {};
  if (Calls_.FStat(FileFd_, &Now) != 0 || !SameUnchangedFile(Identity_, Now)) return false;
  if (Calls_.FStatAt(FolderFd_, Parts_.Name.c_str(), &Now, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameUnchangedFile(Identity_, Now)) {
    return false;
  }
  struct stat Folder {};
  if (Calls_.FStat(FolderFd_, &Folder) != 0 ||
      Calls_.FStatAt(AT_FDCWD, Parts_.Folder.c_str(), &Now, 0) != 0) {
    return false;
  }
  return Folder.st_dev == Now.st_dev && Folder.st_ino == Now.st_ino;
}

}  // namespace quenmire
