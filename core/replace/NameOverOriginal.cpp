#include "core/replace/NameOverOriginal.h"

#include <cerrno>
#include <string>

#include "core/replace/HiddenName.h"
#include "core/replace/TemporaryName.h"

namespace quenmire {

StepFailure NameOverOriginal(NewFile& Result, OpenedFile& File, const FileSystemCalls& Calls) {
  const int FolderFd = File.FolderFd();
  const std::string& Folder = File.Parts().Folder;
  std::string Hidden;
  StepFailure Naming;
  TryFreeNames(
      Hidden, [&] { return TemporaryNameFor(File.Parts().Name); },
      [&](const std::string& Name) {
        Naming = Result.Name(Name, Folder + "/" + Name);
        return Naming.Error;
      });
  if (Naming.Failed()) return Naming;
  // The hidden name must be on disk before it replaces the original: a crash
  // that kept the replacement but lost the naming (on some file systems the
  // hidden name is an empty reservation until then) would leave no file.
  if (Calls.FSync(FolderFd) != 0) {
    const int Error = errno;
    Calls.UnlinkAt(FolderFd, Hidden.c_str());
    return {ReplaceStep::WriteFolder, Error, Folder};
  }
  // The original stays whole under its name until the rename, which puts the
  // complete result there in its place; the hidden name holds nothing that is
  // not also elsewhere until then. The last check, then the close, then the
  // rename: nothing of the command holds the original when it is replaced.
  if (!File.Unchanged()) {
    Calls.UnlinkAt(FolderFd, Hidden.c_str());
    return {ReplaceStep::OriginalChanged, 0, {}};
  }
  File.CloseFile();
  if (Calls.Rename(FolderFd, Hidden.c_str(), File.Parts().Name.c_str()) != 0) {
    const int Error = errno;
    Calls.UnlinkAt(FolderFd, Hidden.c_str());
    return {ReplaceStep::PutInPlace, Error, File.Parts().Name};
  }
  return {};
}

}  // namespace quenmire
