#include "CommandChecks.h"

#include <sys/stat.h>

#include <cerrno>

#include "FileCheck.h"
#include "KeyText.h"

namespace quenmire {

std::optional<CommandResult> CheckCommandInput(CommandKind Kind, const std::string& Path,
                                               const std::string& Key, std::string& KeyBytes) {
  if (Path.empty()) return NoFileResult(Kind);
  if (!IsOrdinaryFile(Path)) return BadFileResult();
  if (Key.empty()) return NoKeyResult(Kind);
  std::optional<std::string> Converted = KeyToWindows1252(Key);
  if (!Converted) return KeyNotEncodableResult();
  // One byte per character: the byte count is the character count.
  if (Converted->size() > static_cast<std::size_t>(MaxKeyLength)) return KeyTooLongResult();
  KeyBytes = std::move(*Converted);
  return std::nullopt;
}

std::optional<CommandResult> CheckTargetFree(const std::string& TargetPath,
                                             const std::string& Path) {
  struct stat Status {};
  if (lstat(TargetPath.c_str(), &Status) == 0) return TargetExistsResult(TargetPath);
  if (errno == ENOENT) return std::nullopt;
  const int Error = errno;
  return FailedResult("Cannot use the name " + Quoted(TargetPath), Error, Path);
}

}  // namespace quenmire
