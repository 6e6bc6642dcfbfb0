#include "ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "PathParts.h"
#include "ScopedFd.h"

namespace quenmire {

namespace {

// A hidden name, so that a file left behind by a crash is no ordinary file.
std::string TemporaryName() {
  static const char Digits[] = "0123456789abcdef";
  std::random_device Random;
  std::string Name = ".quenmire-";
  for (int Count = 0; Count < 16; ++Count) Name += Digits[Random() % 16];
  return Name + ".tmp";
}

// Creates a new file in Dir that nobody else can read yet. Returns its
// descriptor, or -1 with errno set.
int CreateTemporaryFile(int Dir, const FileSystemCalls& Calls, std::string& Name) {
  for (int Attempt = 0; Attempt < 16; ++Attempt) {
    Name = TemporaryName();
    const int Fd =
        Calls.OpenAt(Dir, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd >= 0 || errno != EEXIST) return Fd;
  }
  return -1;
}

// Returns 0, or the errno of the failed write.
int WriteAll(int Fd, std::string_view Bytes, const FileSystemCalls& Calls) {
  while (!Bytes.empty()) {
    const ssize_t Count = Calls.Write(Fd, Bytes.data(), Bytes.size());
    if (Count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (Count == 0) return EIO;
    Bytes.remove_prefix(static_cast<std::size_t>(Count));
  }
  return 0;
}

// Fills the temporary file, gives it the original's permission bits and
// modification time, makes it durable and closes it. On failure returns the
// errno and sets Step to what failed; the descriptor is closed in any case.
int CompleteTemporaryFile(int Fd, const ReplaceRequest& Request, const FileSystemCalls& Calls,
                          std::string& Step) {
  int Error = WriteAll(Fd, Request.NewBytes, Calls);
  if (Error != 0) {
    Step = "Cannot write the new contents";
  } else if (Calls.FChmod(Fd, Request.Mode & 0777) != 0) {
    Error = errno;
    Step = "Cannot set the permissions of the new file";
  } else {
    const timespec Times[2] = {{0, UTIME_OMIT}, Request.ModifiedTime};
    if (Calls.FUtimens(Fd, Times) != 0) {
      Error = errno;
      Step = "Cannot set the modification time of the new file";
    } else if (Calls.FSync(Fd) != 0) {
      Error = errno;
      Step = "Cannot write the new contents to disk";
    }
  }
  // close reports late write errors (on network file systems, for example).
  if (Calls.Close(Fd) != 0 && Error == 0) {
    Error = errno;
    Step = "Cannot write the new contents to disk";
  }
  return Error;
}

// Gives From the name To in Dir without replacing anything there. Where the
// file system has no RENAME_NOREPLACE, a hard link and the removal of From do
// the same. Returns 0 or the errno; EEXIST when To is taken.
int RenameWithoutReplacing(int Dir, const std::string& From, const std::string& To,
                           const FileSystemCalls& Calls) {
  if (Calls.RenameNoReplace(Dir, From.c_str(), To.c_str()) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (Calls.LinkAt(Dir, From.c_str(), Dir, To.c_str(), 0) != 0) return errno;
  if (Calls.UnlinkAt(Dir, From.c_str()) != 0) {
    const int Error = errno;
    Calls.UnlinkAt(Dir, To.c_str());  // the link just made: back to the state before
    return Error;
  }
  return 0;
}

// Removes the unfinished temporary file after a failure. When that fails too,
// the failure's message names the file, so the user can remove it.
CommandResult Discard(CommandResult Failure, int Dir, const std::string& Folder,
                      const std::string& Name, const FileSystemCalls& Calls) {
  if (Calls.UnlinkAt(Dir, Name.c_str()) != 0 && errno != ENOENT) {
    Failure.Message += " The unfinished file " + Quoted(Folder + "/" + Name) +
                       " could not be removed: " + std::strerror(errno) + ".";
  }
  return Failure;
}

}  // namespace

CommandResult ReplaceFile(const ReplaceRequest& Request, CommandKind Kind,
                          const FileSystemCalls& Calls) {
  const std::string& OriginalPath = Request.OriginalPath;
  const PathParts Original = SplitPath(OriginalPath);
  const PathParts Target = SplitPath(Request.TargetPath);
  if (Original.Folder != Target.Folder) {
    return FailedResult("Cannot move the result to another folder", EXDEV, OriginalPath);
  }

  const int Dir =
      Calls.OpenAt(AT_FDCWD, Original.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (Dir < 0) {
    const int Error = errno;
    return FailedResult("Cannot open the folder " + Quoted(Original.Folder), Error, OriginalPath);
  }
  ScopedFd DirCloser(Dir, Calls);

  // 1. The new contents in a temporary file.
  std::string TemporaryName;
  const int Fd = CreateTemporaryFile(Dir, Calls, TemporaryName);
  if (Fd < 0) {
    const int Error = errno;
    return FailedResult("Cannot create a new file in the folder " + Quoted(Original.Folder), Error,
                        OriginalPath);
  }
  std::string Step;
  if (const int Error = CompleteTemporaryFile(Fd, Request, Calls, Step); Error != 0) {
    return Discard(FailedResult(Step, Error, OriginalPath), Dir, Original.Folder, TemporaryName,
                   Calls);
  }

  // 2. The target name, made durable.
  if (const int Error = RenameWithoutReplacing(Dir, TemporaryName, Target.Name, Calls);
      Error != 0) {
    return Discard(Error == EEXIST
                       ? TargetExistsResult(Request.TargetPath)
                       : FailedResult("Cannot name the new file " + Quoted(Request.TargetPath),
                                      Error, OriginalPath),
                   Dir, Original.Folder, TemporaryName, Calls);
  }
  if (Calls.FSync(Dir) != 0) {
    const int Error = errno;
    // Not known to be durable: take the result back, the original is still there.
    Calls.UnlinkAt(Dir, Target.Name.c_str());
    return FailedResult("Cannot write the folder " + Quoted(Original.Folder) + " to disk", Error,
                        OriginalPath);
  }

  // 3. The original goes.
  if (Calls.UnlinkAt(Dir, Original.Name.c_str()) != 0) {
    const int Error = errno;
    return OriginalNotRemovedResult(OriginalPath, Request.TargetPath, Error);
  }
  CommandResult Done = DoneResult(Kind, Request.TargetPath);
  if (Calls.FSync(Dir) != 0) {
    const int Error = errno;
    Done.Message = Quoted(Request.TargetPath) + " is complete, but the removal of " +
                   Quoted(OriginalPath) + " could not be written to disk: " + std::strerror(Error) +
                   ". After a system crash it may be back.";
    Done.Title = "File error";
  }
  return Done;
}

}  // namespace quenmire
