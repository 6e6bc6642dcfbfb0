#pragma once
// The last step of a command: the original goes, but only when what stands
// under its name is exactly the file that was read.

#include <functional>
#include <string>

#include "core/FileSystemCalls.h"
#include "core/replace/OpenedFile.h"

namespace quenmire {

struct OriginalRemoval {
  enum class End {
    Removed,  // the file that was read is gone
    Changed,  // the name held another file or a changed one: it stays
    Failed,   // the file that was read could not be removed: it stays
  };
  End Outcome = End::Failed;
  int Error = 0;  // for Failed: the errno
  // Set when the file that stood under the name could not be put back: the
  // hidden name it now has in the folder.
  std::string StrandedAs;
};

// Moves the file's name aside to a hidden name without replacing anything
// (RenameWithoutReplacing without the link way, so that whatever stands
// under the name at that instant is what moves), checks that what moved is
// the file that was read (device, inode and size; where RenameRenumbers
// says that a rename gives a file another inode number, as rclone's does:
// device and size), and only then removes it. Anything else moves back
// under its name without replacing, and the outcome is Changed. Where the file system cannot move
// the name (EINVAL, ENOSYS, EPERM, EOPNOTSUPP), the file is checked by name
// and removed by name, as a last resort.
// The file's descriptor is closed before the removal (see
// OpenedFile::CloseFile).
// RenameRenumbers is asked only when the moved file shows another number.
OriginalRemoval RemoveOriginal(OpenedFile& File, const FileSystemCalls& Calls,
                               const std::function<bool()>& RenameRenumbers = {});

}  // namespace quenmire
