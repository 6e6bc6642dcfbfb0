#pragma once
// The file commands that the window and the command-line program run: the
// checks, the cipher work and the replacement of the file.

#include <sys/stat.h>

#include <functional>
#include <string>

#include "engine/ProgressDisplay.h"

namespace quenmire {

enum class CommandStatus {
  Encrypted,         // done; NewPath is the encrypted file (path + ".qnm")
  Decrypted,         // done; NewPath is the restored file (path without ".qnm")
  NoFile,            // empty path            "Specify file to encrypt!" / "...decrypt!", "No file"
  BadFile,           // no ordinary file      "Incorrect or nonexistent filename!", "Bad file"
  NoKey,             // empty key             "Key required to encrypt!" / "...decrypt!", "Key lack"
  BadKey,            // key too long, not encodable in Windows-1252, or holds NUL
  NotEncryptedName,  // decrypt: name does not end in ".qnm" ("It's not a encrypted file ...", "Bad
                     // file")
  WrongKey,          // decrypt: the probe refused the key ("Incorrect key or file ...", "Error")
  TargetExists,      // the name the result would take is already used; nothing touched
  Failed,            // read/memory/write/fsync/rename failed; original intact, message says why
  OriginalNotRemoved,  // result complete under NewPath, but the original could not be removed
  FileChanged          // the file changed while the command ran; it was left as it is, no result
};

struct CommandResult {
  CommandStatus Status = CommandStatus::Failed;
  std::string NewPath;  // set for Encrypted, Decrypted, OriginalNotRemoved
  std::string Message;  // text for the user (the program's own texts where they exist)
  std::string Title;    // message box title
  // A success normally has no Message. One that has a Message completed, but
  // with a warning the user should see (the removal of the original could not
  // be made durable on disk).
  bool Succeeded() const {
    return Status == CommandStatus::Encrypted || Status == CommandStatus::Decrypted;
  }
};

// Hooks through which a command talks to whoever runs it. All optional.
struct CommandHooks {
  // Engine progress and "let events run"; passed through to clsSerpent.
  ProgressDisplay* Display = nullptr;
  // Called once all checks have passed, just before the file is read
  // (the window hides its key controls and disables its menus here).
  std::function<void()> AboutToRead;
  // Decrypt only: called with true before the full decryption and with
  // false after it (the window checks and unchecks Check2).
  std::function<void(bool)> SetFullDecryption;
  // Worker threads for the cipher; 0 uses every core.
  unsigned Workers = 0;
  // Called with the path of each hidden temporary file that the command
  // removed from its file's folder before it began: the remains of an
  // earlier command that was killed (the command-line program says so).
  std::function<void(const std::string& Path)> RemovedTemporary;
  // Called with the path of each such file that the command left where it
  // is because it may be the only whole copy of a file: the file it was made
  // from is not in the folder under its name or a result's (or its name is
  // an older version's, which tells no file).
  std::function<void(const std::string& Path)> KeptTemporary;
  // Called with the path of each file that an earlier command had moved to
  // its hidden aside name and did not remove (killed at that moment), put
  // back under its name before this command began.
  std::function<void(const std::string& Path)> PutBackOriginal;
  // Asked with the status of the file's folder before the command looks
  // there for what earlier commands left (the two above); false skips that
  // look. Each look reads the whole folder, so a program that runs commands
  // on many files of one folder looks once (the command-line program's -r).
  // Unset: every command looks.
  std::function<bool(const struct stat& Folder)> LookForLeftovers;
};

// Key is the key as typed, in UTF-8. Path is a native path (UTF-8 bytes).
CommandResult EncryptFile(const std::string& Path, const std::string& Key,
                          const CommandHooks& Hooks = {});
CommandResult DecryptFile(const std::string& Path, const std::string& Key,
                          const CommandHooks& Hooks = {});
// Replaces the key of the encrypted file Path (".qnm") by NewKey, in one
// pass and under the same name; a wrong OldKey is refused before anything is
// written. Ends as Encrypted with NewPath the same path.
CommandResult RekeyFile(const std::string& Path, const std::string& OldKey,
                        const std::string& NewKey, const CommandHooks& Hooks = {});

// The commands that write to a descriptor and leave files as they are; a
// success is Decrypted or Encrypted with NewPath "-".
// Decrypts the encrypted file Path to OutFd after testing the key on its
// first 40 bytes: its exact contents where its plain length is recorded.
CommandResult CatFile(const std::string& Path, const std::string& Key, int OutFd,
                      const CommandHooks& Hooks = {});
// Encrypts everything read from InFd to OutFd: the bytes of an encrypted file.
CommandResult EncryptStream(int InFd, int OutFd, const std::string& Key,
                            const CommandHooks& Hooks = {});
// Decrypts an encrypted file read from InFd to OutFd (its padded contents),
// after testing the key on the first 40 bytes, before anything is written.
CommandResult DecryptStream(int InFd, int OutFd, const std::string& Key,
                            const CommandHooks& Hooks = {});

}  // namespace quenmire
