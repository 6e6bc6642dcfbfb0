/*
 * Runs the refusals a command makes before it opens anything: that a path and a key were given,
 * that the path names an ordinary file, that the key converts to at most MaxKeyLength single-byte
 * characters, and that a target name is still free. Each check returns the first refusal as a
 * CommandResult, or nullopt to go on. File checks go through the FileSystemCalls table rather than
 * the system directly.
 */
#include "core/CommandChecks.h"

#include <fcntl.h>

#include <cerrno>

#include "core/FileCheck.h"
#include "core/format/FormatFacts.h"
#include "core/format/KeyText.h"
#include "engine/SecureWipe.h"

namespace quenmire {

std::optional<CommandResult> CheckCommandInput(CommandKind Kind, const std::string& Path,
                                               const std::string& Key, const FileSystemCalls& Calls,
                                               std::string& KeyBytes) {
  // The path checks come first, so a missing file is reported even when the key is missing too.
  if (Path.empty()) return NoFileResult(Kind);
  if (!IsOrdinaryFile(Path, Calls)) return BadFileResult();
  return CheckKeyInput(Kind, Key, KeyBytes);
}

std::optional<CommandResult> CheckKeyInput(CommandKind Kind, const std::string& Key,
                                           std::string& KeyBytes) {
  if (Key.empty()) return NoKeyResult(Kind);
  std::optional<std::string> Converted = KeyToWindows1252(Key);
  if (!Converted) return KeyNotEncodableResult();
  // The converted copy is wiped on every return, refusals included; KeyBytes is written only on
  // success and is otherwise left as it was.
  WipeOnExit<std::string> WipeConverted(*Converted);
  // One byte per character: the byte count is the character count.
  if (Converted->size() > MaxKeyLength) return KeyTooLongResult();
  // Copied, not moved: a moved short string keeps its bytes in place.
  KeyBytes.assign(*Converted);
  return std::nullopt;
}

std::optional<CommandResult> CheckTargetFree(const std::string& TargetPath, const std::string& Path,
                                             const FileSystemCalls& Calls) {
  struct stat Status {};
  // With AT_SYMLINK_NOFOLLOW a link counts as taken by itself, even when it points nowhere.
  if (Calls.FStatAt(AT_FDCWD, TargetPath.c_str(), &Status, AT_SYMLINK_NOFOLLOW) == 0)
    return TargetExistsResult(TargetPath);
  if (errno == ENOENT) return std::nullopt;
  // errno is saved before the message is built, because building the strings could change it.
  const int Error = errno;
  return FailedResult(UseNameFailedText(TargetPath), Error, Path);
}

}  // namespace quenmire
