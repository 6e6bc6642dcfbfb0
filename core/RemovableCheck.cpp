#include "core/RemovableCheck.h"

#include <linux/fs.h>
#include <unistd.h>

namespace quenmire {

namespace {

// The immutable and append-only flags of an open file or folder; none where
// they cannot be read.
int InodeFlags(int Fd, const FileSystemCalls& Calls) {
  int Flags = 0;
  if (Calls.GetInodeFlags(Fd, Flags) != 0) return 0;
  return Flags & (FS_IMMUTABLE_FL | FS_APPEND_FL);
}

}  // namespace

std::optional<UnremovableReason> UnremovableOriginal(const OpenedFile& File,
                                                     const FileSystemCalls& Calls) {
  const int FileFlags = InodeFlags(File.FileFd(), Calls);
  if ((FileFlags & FS_IMMUTABLE_FL) != 0) return UnremovableReason::FileImmutable;
  if ((FileFlags & FS_APPEND_FL) != 0) return UnremovableReason::FileAppendOnly;
  const int FolderFlags = InodeFlags(File.FolderFd(), Calls);
  if ((FolderFlags & FS_IMMUTABLE_FL) != 0) return UnremovableReason::FolderImmutable;
  if ((FolderFlags & FS_APPEND_FL) != 0) return UnremovableReason::FolderAppendOnly;

  // In a sticky folder only the owner of a file or of the folder may remove
  // or rename the file. Root may too (it holds CAP_FOWNER); a caller with
  // that capability but another uid is left to find out at the end.
  struct stat Folder {};
  if (Calls.FStat(File.FolderFd(), &Folder) != 0) return std::nullopt;
  const uid_t Caller = ::geteuid();
  if ((Folder.st_mode & S_ISVTX) != 0 && Caller != 0 && Folder.st_uid != Caller &&
      File.Identity().st_uid != Caller) {
    return UnremovableReason::StickyFolder;
  }
  return std::nullopt;
}

}  // namespace quenmire
