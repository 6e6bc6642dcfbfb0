#pragma once

#include <sys/stat.h>

#include <string>

#include "core/FileSystemCalls.h"
#include "core/replace/ContentDigest.h"
#include "core/replace/PathParts.h"

namespace quenmire {

// The file a command works on, held by descriptor together with the folder
// it is in. Everything the command does later is relative to that folder,
// so a folder link swapped meanwhile redirects nothing.
class OpenedFile {
 public:
  explicit OpenedFile(const FileSystemCalls& Calls);
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  ~OpenedFile();

  enum class Step { OpenFolder, OpenFile };
  // Opens the folder of Path, then the file in it without following a link
  // and without blocking, takes down what identifies the file, and once it
  // is known to be an ordinary file, clears O_NONBLOCK for the reads. Returns 0, or the errno with
  // FailedStep set to the step that failed.
  int Open(const std::string& Path, Step& FailedStep);

  int FolderFd() const { return FolderFd_; }
  int FileFd() const { return FileFd_; }
  const PathParts& Parts() const { return Parts_; }
  // The file as it was opened: device, inode, size, times, owner and mode.
  const struct stat& Identity() const { return Identity_; }

  // True while the file's name in the folder still refers to the file that
  // was opened, neither it nor the open descriptor shows a change of size,
  // modification or change time (both asked afresh), and the folder's path
  // still leads to the folder that was opened. Where only the times differ,
  // and the command has read the whole file through Reading, the file is
  // read again and counts as unchanged when every byte is the same (rclone's
  // mount shows new times of a file it has just written or renamed); its
  // times are then taken as the file's.
  bool Unchanged();

  // The calls through which the command reads the file: the given ones,
  // with every byte read from the file also added to a digest of it.
  const FileSystemCalls& Reading() const { return Reading_; }

  // Closes the file's descriptor before its name is changed or removed: a
  // FUSE file system (libfuse without hard_remove) does not remove or
  // replace a file that is open, it renames it to a hidden name of its own
  // (".fuse_hidden…"), which a crash leaves behind. Unchanged is false from
  // then on.
  void CloseFile();

 private:
  bool StillTheFileRead(const struct stat& Now);
  bool SameContents() const;

  const FileSystemCalls& Calls_;
  FileSystemCalls Reading_;
  ContentDigest Digest_;
  PathParts Parts_;
  int FolderFd_ = -1;
  int FileFd_ = -1;
  struct stat Identity_ {};
};

}  // namespace quenmire
