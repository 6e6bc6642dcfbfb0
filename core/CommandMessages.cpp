/*
 * Builds each CommandResult a command can end with: a status, the message shown to the user and a
 * short title. Each refusal and failure has its own maker. The *Text functions return message
 * pieces: either the "what failed" part that FailedResult or StreamFailedResult puts before the
 * system's error text, or sentences that begin with a space and are appended to another message.
 * KeyChangeNotOnDiskResult and RemovalNotOnDiskResult start from DoneResult, so they keep a
 * success status and the new path while carrying a warning.
 */
#include "core/CommandMessages.h"

#include "core/ErrorText.h"
#include "core/format/FormatFacts.h"

namespace quenmire {

namespace {

// Shared title of the failures about files, so these read alike whichever step failed.
const char* const FileErrorTitle = "File error";

CommandResult Make(CommandStatus Status, std::string Message, std::string Title) {
  CommandResult Result;
  Result.Status = Status;
  Result.Message = std::move(Message);
  Result.Title = std::move(Title);
  return Result;
}

// Example: "notes.txt" gives ".txt", and "café" (five bytes) counts as four characters and comes
// back whole, as does any path shorter than four characters.
std::string LastFourCharacters(const std::string& Path) {
  // Characters, not bytes: step back over UTF-8 continuation bytes.
  std::string::size_type Start = Path.size();
  for (int Count = 0; Count < 4 && Start > 0; ++Count) {
    // Each pass steps back one byte, then further while on a continuation byte, so it ends on a
    // character's first byte.
    do {
      --Start;
    } while (Start > 0 && (static_cast<unsigned char>(Path[Start]) & 0xC0) == 0x80);
  }
  return Path.substr(Start);
}

}  // namespace

std::string Quoted(const std::string& Path) {
  return "\"" + Path + "\"";
}

CommandResult NoFileResult(CommandKind Kind) {
  return Make(
      CommandStatus::NoFile,
      Kind == CommandKind::Encrypt ? "Specify file to encrypt!" : "Specify file to decrypt!",
      "No file");
}

CommandResult BadFileResult() {
  return Make(CommandStatus::BadFile, "Incorrect or nonexistent filename!", "Bad file");
}

CommandResult NoKeyResult(CommandKind Kind) {
  return Make(
      CommandStatus::NoKey,
      Kind == CommandKind::Encrypt ? "Key required to encrypt!" : "Key required to decrypt!",
      "Key lack");
}

CommandResult KeyTooLongResult() {
  return Make(CommandStatus::BadKey,
              "Key too long: at most " + std::to_string(MaxKeyLength) + " characters!", "Bad key");
}

CommandResult KeyNotEncodableResult() {
  return Make(CommandStatus::BadKey,
              "Key holds a character that cannot be used: only Windows-1252 characters, no NUL!",
              "Bad key");
}

CommandResult NotEncryptedNameResult(const std::string& Path) {
  // The message ends with the path's last four characters.
  return Make(CommandStatus::NotEncryptedName,
              "It's not a encrypted file    \r\nProcess stopped" + LastFourCharacters(Path),
              "Bad file");
}

CommandResult WrongKeyResult() {
  return Make(CommandStatus::WrongKey,
              "Incorrect key or file     \r\nnot previously encrypted    \r\nProcess stopped",
              "Error");
}

CommandResult TargetExistsResult(const std::string& TargetPath) {
  return Make(CommandStatus::TargetExists,
              "Cannot create " + Quoted(TargetPath) +
                  ": a file with that name already exists. Nothing was changed.",
              "File exists");
}

// Needed and Free are printed as full byte counts, not scaled to larger units.
CommandResult NoRoomResult(const std::string& Path, std::uint64_t Needed, std::uint64_t Free) {
  return Make(CommandStatus::Failed,
              "Not enough room on the disk for the result of " + Quoted(Path) + ": it needs " +
                  std::to_string(Needed) + " bytes, but only " + std::to_string(Free) +
                  " bytes are free. Nothing was changed.",
              "Disk full");
}

CommandResult FileChangedResult(const std::string& Path) {
  return Make(CommandStatus::FileChanged,
              Quoted(Path) +
                  " changed while the command ran (another program wrote to it, replaced or "
                  "moved it), so it was left as it is and no result was kept. Run the command "
                  "again once no other program uses the file.",
              "File changed");
}

CommandResult OutOfMemoryResult(const std::string& Path) {
  return Make(CommandStatus::Failed,
              "Not enough memory to process " + Quoted(Path) + ". The file was left unchanged.",
              FileErrorTitle);
}

CommandResult NoCipherResult(const std::string& Path) {
  return Make(
      CommandStatus::Failed,
      "The cipher produced no result for " + Quoted(Path) + ". The file was left unchanged.",
      FileErrorTitle);
}

CommandResult FailedResult(const std::string& What, int Error, const std::string& Path) {
  return Make(CommandStatus::Failed,
              What + ": " + ErrorText(Error) + ". " + Quoted(Path) + " was left unchanged.",
              FileErrorTitle);
}

CommandResult StepFailedResult(const StepFailure& Failure, const std::string& Path) {
  std::string What;
  switch (Failure.Step) {
    // None and OriginalChanged both lead to the full FileChanged result instead of an error text.
    // Of the other steps, only NameNewFile, WriteFolder and PutInPlace use Failure.Name.
    case ReplaceStep::None:
    case ReplaceStep::OriginalChanged: return FileChangedResult(Path);
    case ReplaceStep::CheckNewFileOwner: What = "Cannot check the owner of the new file"; break;
    case ReplaceStep::GiveOwner:
      What = "Cannot give the new file the owner and group of the original";
      break;
    case ReplaceStep::ReadAccessList: What = "Cannot read the access list of the original"; break;
    case ReplaceStep::GiveAccessList:
      What = "Cannot give the new file the access list of the original";
      break;
    case ReplaceStep::SetPermissions: What = "Cannot set the permissions of the new file"; break;
    case ReplaceStep::CheckPermissions:
      What = "Cannot check the permissions of the new file";
      break;
    case ReplaceStep::SetTimes: What = "Cannot set the modification time of the new file"; break;
    case ReplaceStep::WriteToDisk: What = "Cannot write the new contents to disk"; break;
    case ReplaceStep::NameNewFile: What = "Cannot name the new file " + Quoted(Failure.Name); break;
    case ReplaceStep::WriteFolder:
      What = "Cannot write the folder " + Quoted(Failure.Name) + " to disk";
      break;
    case ReplaceStep::PutInPlace:
      What = "Cannot put the new file in place of " + Quoted(Failure.Name);
      break;
  }
  // Every other step ends as a Failed result: the step's text, then the text for Failure.Error,
  // then the path.
  return FailedResult(What, Failure.Error, Path);
}

CommandResult UnremovableResult(const std::string& Path, const std::string& Folder,
                                UnremovableReason Reason) {
  std::string Why;
  // Folder appears only in the three folder reasons; the two file reasons do not use it.
  switch (Reason) {
    case UnremovableReason::FileImmutable:
      Why = "it is marked immutable (chattr +i), so it cannot be removed or replaced";
      break;
    case UnremovableReason::FileAppendOnly:
      Why = "it is marked append-only (chattr +a), so it cannot be removed or replaced";
      break;
    case UnremovableReason::FolderImmutable:
      Why = "its folder " + Quoted(Folder) +
            " is marked immutable (chattr +i), so no file in it can be removed or replaced";
      break;
    case UnremovableReason::FolderAppendOnly:
      Why = "its folder " + Quoted(Folder) +
            " is marked append-only (chattr +a), so no file in it can be removed or replaced";
      break;
    case UnremovableReason::StickyFolder:
      Why = "its folder " + Quoted(Folder) +
            " lets only the owner of a file remove it (sticky bit), and neither the file nor "
            "the folder is yours";
      break;
  }
  return Make(CommandStatus::Failed,
              "Cannot replace " + Quoted(Path) + ": " + Why + ". Nothing was changed.",
              FileErrorTitle);
}

CommandResult OriginalNotRemovedResult(const std::string& Path, const std::string& NewPath,
                                       int Error) {
  CommandResult Result =
      Make(CommandStatus::OriginalNotRemoved,
           "The result is complete in " + Quoted(NewPath) + ", but " + Quoted(Path) +
               " could not be removed: " + ErrorText(Error) + ". Both files exist now.",
           FileErrorTitle);
  // NewPath tells the caller where the finished result is, since both files now exist.
  Result.NewPath = NewPath;
  return Result;
}

CommandResult KeyChangeNotOnDiskResult(CommandKind Kind, const std::string& Path, int Error) {
  // The status stays Encrypted or Decrypted, and NewPath is Path itself; only the message and
  // title report the disk error.
  CommandResult Done = DoneResult(Kind, Path);
  Done.Message = Quoted(Path) + " has its new key, but the change could not be written to disk: " +
                 ErrorText(Error) + ". After a system crash it may have its old key again.";
  Done.Title = FileErrorTitle;
  return Done;
}

CommandResult RemovalNotOnDiskResult(CommandKind Kind, const std::string& Path,
                                     const std::string& NewPath, int Error) {
  // The status is a success and NewPath is the finished file; only the message and title tell of
  // the removal that may not survive a crash.
  CommandResult Done = DoneResult(Kind, NewPath);
  Done.Message = Quoted(NewPath) + " is complete, but the removal of " + Quoted(Path) +
                 " could not be written to disk: " + ErrorText(Error) +
                 ". After a system crash it may be back.";
  Done.Title = FileErrorTitle;
  return Done;
}

std::string StrandedOriginalText(const std::string& StrandedPath) {
  // Starts with a space because it is appended to another message, not shown alone.
  return " The file that stood under its name could not be put back and is now " +
         Quoted(StrandedPath) + ".";
}

std::string UnfinishedLeftText(const std::string& TemporaryPath, int Error) {
  return " The unfinished file " + Quoted(TemporaryPath) +
         " could not be removed: " + ErrorText(Error) + ".";
}

std::string OpenFolderFailedText(const std::string& Folder) {
  return "Cannot open the folder " + Quoted(Folder);
}

std::string ReadFailedText(const std::string& Path) {
  return "Cannot read " + Quoted(Path);
}

std::string OtherFolderText() {
  return "Cannot move the result to another folder";
}

std::string RoomUnknownText() {
  return "Cannot find out how much room the disk has";
}

std::string CreateFailedText(const std::string& Folder) {
  return "Cannot create a new file in the folder " + Quoted(Folder);
}

std::string WriteFailedText() {
  return "Cannot write the new contents";
}

std::string UseNameFailedText(const std::string& TargetPath) {
  return "Cannot use the name " + Quoted(TargetPath);
}

std::string ReadStandardInputFailedText() {
  return "Cannot read standard input";
}

std::string WriteStandardOutputFailedText() {
  return "Cannot write to standard output";
}

CommandResult StreamFailedResult(const std::string& What, int Error) {
  // FailedResult supplies the Failed status and the title. The message is then rebuilt without the
  // sentence about "-" being left unchanged, which means nothing for a stream.
  CommandResult Result = FailedResult(What, Error, "-");
  Result.Message = What + ": " + ErrorText(Error) + ".";
  return Result;
}

CommandResult EmptyStandardInputResult() {
  return Make(CommandStatus::Failed,
              "Standard input is empty: there is nothing to decrypt. Nothing was written.",
              "Error");
}

CommandResult StandardInputCutResult() {
  return Make(CommandStatus::Failed,
              "Standard input ended inside a 16-byte block: it is not a whole encrypted file. "
              "What came before that block was written.",
              "Error");
}

CommandResult DoneResult(CommandKind Kind, const std::string& NewPath) {
  CommandResult Result;
  // Any kind other than Decrypt counts as Encrypted; Message and Title keep their defaults.
  Result.Status =
      Kind == CommandKind::Decrypt ? CommandStatus::Decrypted : CommandStatus::Encrypted;
  Result.NewPath = NewPath;
  return Result;
}

}  // namespace quenmire
