#pragma once

#include <sys/stat.h>

#include <string>
#include <utility>

#include "core/FileSystemCalls.h"
#include "core/replace/StepFailure.h"

namespace quenmire {

// The file that receives a command's result, nameless until it is complete:
// an unnamed file (O_TMPFILE) linked at the end, or where the file system has
// none, a locked hidden temporary (see StaleTemporaries.h) renamed at the end.
// Its descriptor is closed before its name is changed or removed.
class NewFile {
 public:
  // FileName: the name of the file the result is made from, which a
  // temporary name carries (see TemporaryName.h).
  NewFile(int FolderFd, const FileSystemCalls& Calls, std::string FileName);
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  // An unfinished file goes: its descriptor is closed and a temporary name
  // removed (see Discard for a failure that should be reported).
  ~NewFile();

  // Returns 0 or the errno.
  int Create();
  int Fd() const { return Fd_; }
  // The hidden temporary name, empty for an unnamed file.
  const std::string& TemporaryName() const { return TemporaryName_; }

  // Gives the file the original's owner and group (where they differ from
  // its own), the access ACL of the original (open as OriginalFd) with its
  // permission bits (0777: no set-ID or sticky bit), its access and
  // modification times, and writes it to disk. A caller who may not give
  // it the original's group keeps their own, with no more access for it
  // than others had. Where the file system keeps no owner, ACL, bits or
  // times (ENOSYS, EPERM, EOPNOTSUPP), it goes on without them as long as
  // the file is no more open than the original. Returns what failed, if
  // anything.
  StepFailure Complete(const struct stat& Original, int OriginalFd);

  // Gives the complete file the name TargetName (TargetPath in messages)
  // without replacing anything (EEXIST when the name is taken) and closes
  // it: a temporary name is renamed by RenameWithoutReplacing. Returns what
  // failed, if anything (NameNewFile with EEXIST: the name is taken).
  StepFailure Name(const std::string& TargetName, const std::string& TargetPath);

  // After Name: true when the name now shows another inode number than the
  // file had before it was named (a file system that numbers files by their
  // path, as rclone's mount does, renumbers a file at every rename).
  bool NamingRenumbered() const;

  // Before Name: removes what was made. Returns 0, or the errno when a
  // temporary name could not be removed.
  int Discard();

 private:
  int LinkUnnamed(const std::string& TargetName);
  int CloseArmed();
  struct Unkept {  // the errno of each step that could not be done, or 0
    int Owner = 0;
    int Mode = 0;
    int Acl = 0;
  };
  StepFailure CheckNoMoreOpen(const struct stat& Original, mode_t Mode, const Unkept& Errors);

  int FolderFd_;
  std::string FileName_;
  const FileSystemCalls& Calls_;
  int Fd_ = -1;
  std::string TemporaryName_;
  bool Named_ = false;
  std::string NamedAs_;
  struct stat Own_ {};  // as Complete found it
};

}  // namespace quenmire
