#pragma once
// A look, before any work, at whether the original could be removed or
// replaced at the end. What shows only then is reported then, as before.

#include <optional>

#include "core/CommandMessages.h"
#include "core/FileSystemCalls.h"
#include "core/replace/OpenedFile.h"

namespace quenmire {

// The refusal when the file or its folder is immutable or append-only, or
// when the folder is sticky and neither it nor the file belongs to a caller
// who is not root. Flags that cannot be read (a file system without them)
// refuse nothing.
std::optional<UnremovableReason> UnremovableOriginal(const OpenedFile& File,
                                                     const FileSystemCalls& Calls);

}  // namespace quenmire
