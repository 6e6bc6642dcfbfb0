#pragma once
// Renaming inside one folder that never replaces a file someone else made,
// on every file system: with the kernel's flag where there is one, with a
// hard link where there are links, and else over an empty file reserved
// under the new name.

#include <string>

#include "core/FileSystemCalls.h"

namespace quenmire {

enum class RenameWays {
  // RENAME_NOREPLACE, then a link under To and the removal of From, then a
  // reservation. For a From that only this command uses.
  All,
  // RENAME_NOREPLACE, then a reservation. For a From that other programs
  // may replace meanwhile: a link and the removal of From by name would
  // remove what they put there, a rename moves whatever stands there.
  WithoutLink,
};

// Renames From to To, both in the folder FolderFd, without replacing what
// stands under To (EEXIST then), by the first of these the file system has:
//   1. renameat2 with RENAME_NOREPLACE;
//   2. (All only) a hard link under To, then the removal of From (a link
//      that fails with EIO but left From and no To goes on to 3: rclone
//      answers so for lack of links);
//   3. a reservation: To is created empty with O_EXCL (mode 0, so that one
//      left behind by a crash shows as an empty file nobody can open), and
//      From renamed over it with a plain rename once To is checked to be
//      still that empty file. A file put under To between that check and
//      the rename would be replaced: the window is the time between two
//      system calls. A failure removes the reservation again.
// Returns 0 or the errno of the step that failed.
int RenameWithoutReplacing(int FolderFd, const std::string& From, const std::string& To,
                           RenameWays Ways, const FileSystemCalls& Calls);

}  // namespace quenmire
