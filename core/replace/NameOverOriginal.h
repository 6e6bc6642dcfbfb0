#pragma once
// The naming step of a rekey: the complete result takes the original's own
// name.

#include "core/FileSystemCalls.h"
#include "core/replace/NewFile.h"
#include "core/replace/OpenedFile.h"
#include "core/replace/StepFailure.h"

namespace quenmire {

// Gives the complete Result the name of the original File, which it
// replaces: first a hidden name of its own, written to disk, then, if the
// original is still unchanged, its descriptor is closed and one rename puts
// the result over the original's name (one atomic step: the name holds the
// whole original or the whole result at every instant; over a file still
// open, a FUSE file system would make it two). Returns what failed, if
// anything (OriginalChanged: the hidden name is removed).
StepFailure NameOverOriginal(NewFile& Result, OpenedFile& File, const FileSystemCalls& Calls);

}  // namespace quenmire
