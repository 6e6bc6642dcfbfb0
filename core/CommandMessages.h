#pragma once
// The outcomes of the file commands with their texts for the user. The texts
// name files but never the key.

#include <cstdint>
#include <string>

#include "core/FileCommands.h"
#include "core/replace/StepFailure.h"

namespace quenmire {

// Rekey replaces an encrypted file's key; its texts are those of Decrypt
// for the old key, and it ends as an Encrypted result.
enum class CommandKind { Encrypt, Decrypt, Rekey };

CommandResult NoFileResult(CommandKind Kind);
CommandResult BadFileResult();
CommandResult NoKeyResult(CommandKind Kind);
CommandResult KeyTooLongResult();
CommandResult KeyNotEncodableResult();
CommandResult NotEncryptedNameResult(const std::string& Path);
CommandResult WrongKeyResult();
CommandResult TargetExistsResult(const std::string& TargetPath);
// Refusal before any work: the disk lacks room for the result (Needed and
// Free in bytes).
CommandResult NoRoomResult(const std::string& Path, std::uint64_t Needed, std::uint64_t Free);
CommandResult FileChangedResult(const std::string& Path);
CommandResult OutOfMemoryResult(const std::string& Path);
CommandResult NoCipherResult(const std::string& Path);
// A failed step: What says what could not be done ("Cannot read \"x\""), Error
// is the errno; the text adds that the file was left unchanged.
CommandResult FailedResult(const std::string& What, int Error, const std::string& Path);
// A step of the replacement that failed (OriginalChanged: the file changed).
CommandResult StepFailedResult(const StepFailure& Failure, const std::string& Path);
// Why the original can be seen, before any work, to be impossible to remove
// or rename (chattr flags, a sticky folder).
enum class UnremovableReason {
  FileImmutable,
  FileAppendOnly,
  FolderImmutable,
  FolderAppendOnly,
  StickyFolder,  // sticky folder; neither it nor the file belongs to the caller
};
// Refusal before any work: the original could not be replaced at the end.
CommandResult UnremovableResult(const std::string& Path, const std::string& Folder,
                                UnremovableReason Reason);
CommandResult OriginalNotRemovedResult(const std::string& Path, const std::string& NewPath,
                                       int Error);
CommandResult DoneResult(CommandKind Kind, const std::string& NewPath);

// A command that is done, but whose last change could not be written to
// disk (Error): the text tells the user what a system crash may undo. Rekey:
// the new key of Path; Encrypt and Decrypt: the removal of Path, whose
// result is NewPath.
CommandResult KeyChangeNotOnDiskResult(CommandKind Kind, const std::string& Path, int Error);
CommandResult RemovalNotOnDiskResult(CommandKind Kind, const std::string& Path,
                                     const std::string& NewPath, int Error);
// Added to a failure's text: the file that stood under the original's name
// is now at StrandedPath.
std::string StrandedOriginalText(const std::string& StrandedPath);
// Added to a failure's text: the unfinished file at TemporaryPath stays.
std::string UnfinishedLeftText(const std::string& TemporaryPath, int Error);

// What could not be done: the first half of FailedResult's text.
std::string OpenFolderFailedText(const std::string& Folder);
std::string ReadFailedText(const std::string& Path);
std::string OtherFolderText();
std::string RoomUnknownText();
std::string CreateFailedText(const std::string& Folder);
std::string WriteFailedText();
std::string UseNameFailedText(const std::string& TargetPath);

// The stream commands (cat and the filters) change no file; their texts say
// only what failed.
std::string ReadStandardInputFailedText();
std::string WriteStandardOutputFailedText();
CommandResult StreamFailedResult(const std::string& What, int Error);
CommandResult EmptyStandardInputResult();
CommandResult StandardInputCutResult();
// The label of the stream commands' input in texts about its size.
inline constexpr const char* StandardInputLabel = "standard input";

// "\"name\"": how messages quote a file name.
std::string Quoted(const std::string& Path);

}  // namespace quenmire
