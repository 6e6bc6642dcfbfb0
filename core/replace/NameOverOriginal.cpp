#include "NameOverOriginal.h"

#include <cerrno>

#include "CommandMessages.h"
#include "TemporaryName.h"

namespace quenmire {

int NameOverOriginal(NewFile& Result, OpenedFile& File, const FileSystemCalls& Calls,
                     std::string& Step) {
  const int FolderFd = File.FolderFd();
  const std::string& Folder = File.Parts().Folder;
  std::string Hidden;
  int Error = EEXIST;
  for (int Attempt = 0; Attempt < 16 && Error == EEXIST; ++Attempt) {
    Hidden = TemporaryNameFor(File.Parts().Name);
    Error = Result.Name(Hidden, Folder + "/" + Hidden, Step);
  }
  if (Error != 0) return Error;
  // The hidden name must be on disk before it replaces the original: a crash
  // that kept the replacement but lost the naming (on some file systems the
  // hidden name is an empty reservation until then) would leave no file.
  if (Calls.FSync(FolderFd) != 0) {
    const int Failure = errno;
    Calls.UnlinkAt(FolderFd, Hidden.c_str());
    Step = "Cannot write the folder " + Quoted(Folder) + " to disk";
    return Failure;
  }
  // The original stays whole under its name until the rename, which puts the
  // complete result there in its place; the hidden name holds nothing that is
  // not also elsewhere until then. The last check, then the close, then the
  // rename: nothing of the command holds the original when it is replaced.
  if (!File.Unchanged()) {
    Calls.UnlinkAt(FolderFd, Hidden.c_str());
    return -1;
  }
  File.CloseFile();
  if (Calls.Rename(FolderFd, Hidden.c_str(), File.Parts().Name.c_str()) != 0) {
    const int Failure = errno;
    Calls.UnlinkAt(FolderFd, Hidden.c_str());
    Step = "Cannot put the new file in place of " + Quoted(File.Parts().Name);
    return Failure;
  }
  return 0;
}

}  // namespace quenmire
