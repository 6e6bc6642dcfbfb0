#pragma once

#include <sys/stat.h>

#include <string>
#include <utility>

#include "FileSystemCalls.h"

namespace quenmire {

// The file that receives a command's result. It has no name until it is
// complete: it is created as an unnamed file in the folder (O_TMPFILE) and
// linked under its name at the end. Where the file system has no unnamed
// files, it is made under a hidden temporary name instead, which a signal
// that ends the program removes, and renamed at the end; it is held under an
// exclusive flock meanwhile, so that a later command can tell the remains of
// one that was killed (lock free) from a file being written (see
// StaleTemporaries.h). Its descriptors are all closed before its name is
// changed or removed.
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
  // the file is no more open than the original. Returns 0 or the errno,
  // with Step set to what failed.
  int Complete(const struct stat& Original, int OriginalFd, std::string& Step);

  // Gives the complete file the name TargetName (TargetPath in messages)
  // without replacing anything (EEXIST when the name is taken) and closes
  // it: a temporary name is renamed by RenameWithoutReplacing. Returns 0 or
  // the errno, with Step set to what failed.
  int Name(const std::string& TargetName, const std::string& TargetPath, std::string& Step);

  // Before Name: removes what was made. Returns 0, or the errno when a
  // temporary name could not be removed.
  int Discard();

 private:
  int LinkUnnamed(const std::string& TargetName);
  // Closes the descriptor that holds the temporary file's lock.
  void ReleaseLock();
  struct Unkept {  // the errno of each step that could not be done, or 0
    int Owner = 0;
    int Mode = 0;
    int Acl = 0;
  };
  int CheckNoMoreOpen(const struct stat& Original, mode_t Mode, const Unkept& Errors,
                      std::string& Step);

  int FolderFd_;
  std::string FileName_;
  const FileSystemCalls& Calls_;
  int Fd_ = -1;
  std::string TemporaryName_;
  int LockFd_ = -1;  // holds the temporary file's lock until it is named or removed
  bool Named_ = false;
};

}  // namespace quenmire
