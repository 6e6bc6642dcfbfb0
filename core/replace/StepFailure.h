#pragma once
// What a step of the replacement could not do, for the command to tell the
// user: the step, the errno, and the name the step was about.

#include <string>

namespace quenmire {

enum class ReplaceStep {
  None,               // nothing failed
  OriginalChanged,    // the original changed meanwhile (no errno)
  CheckNewFileOwner,  // reading the new file's owner
  GiveOwner,          // giving the new file the original's owner and group
  ReadAccessList,     // reading the original's access ACL
  GiveAccessList,     // giving the new file that ACL
  SetPermissions,     // the new file's permission bits
  CheckPermissions,   // reading them back, where something could not be given
  SetTimes,           // the new file's times
  WriteToDisk,        // the new file's contents to disk (fsync, close)
  NameNewFile,        // giving the new file its name (Name)
  WriteFolder,        // the folder's entries to disk (Name: the folder)
  PutInPlace,         // putting the new file in place of the original (Name)
};

struct StepFailure {
  ReplaceStep Step = ReplaceStep::None;
  int Error = 0;     // errno
  std::string Name;  // for the steps that say which name
  bool Failed() const { return Step != ReplaceStep::None; }
};

}  // namespace quenmire
