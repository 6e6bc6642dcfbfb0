#include "ReadWholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "ScopedFd.h"

namespace quenmire {

namespace {

constexpr std::size_t ReadChunk = 1 << 16;

}  // namespace

int ReadWholeFile(const std::string& Path, const FileSystemCalls& Calls, FileContents& Contents) {
  // O_NONBLOCK keeps a FIFO put in the file's place from blocking the open;
  // it has no effect on a regular file.
  const int Fd = Calls.OpenAt(AT_FDCWD, Path.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
  if (Fd < 0) return errno;
  ScopedFd Closer(Fd, Calls);

  struct stat Status {};
  if (Calls.FStat(Fd, &Status) != 0) return errno;
  if (!S_ISREG(Status.st_mode)) return EINVAL;
  Contents.Mode = Status.st_mode;
  Contents.ModifiedTime = Status.st_mtim;

  // The size is a hint: read until the end, however long the file is by then.
  std::string& Bytes = Contents.Bytes;
  Bytes.assign(static_cast<std::size_t>(std::max<off_t>(Status.st_size, 0)) + 1, '\0');
  std::size_t Used = 0;
  for (;;) {
    if (Used == Bytes.size()) Bytes.resize(Bytes.size() + ReadChunk);
    const ssize_t Count = Calls.Read(Fd, Bytes.data() + Used, Bytes.size() - Used);
    if (Count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (Count == 0) break;
    Used += static_cast<std::size_t>(Count);
  }
  Bytes.resize(Used);
  return 0;
}

}  // namespace quenmire
