#include "cli/WriteKey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

#include "core/ErrorText.h"
#include "core/KeyGenerator.h"
#include "engine/SecureWipe.h"

namespace quenmire {

namespace {

// Said only before a failure status: when standard error cannot take the
// message either, that status is all that is left to tell it.
void PrintError(const std::string& Text) {
  static_cast<void>(std::fputs(("quenmire-cli: " + Text + "\n").c_str(), stderr));
}

// Writes all of Text; returns 0 or the error number.
int WriteAll(int Fd, std::string_view Text) {
  while (!Text.empty()) {
    const ssize_t Count = ::write(Fd, Text.data(), Text.size());
    if (Count < 0 && errno == EINTR) continue;
    if (Count < 0) return errno;
    if (Count == 0) return EIO;
    Text.remove_prefix(static_cast<std::size_t>(Count));
  }
  return 0;
}

// Creates File and writes Line in it, on disk before the call returns.
// Returns 0 or the error number; on an error no file is left.
int WriteNewFile(const std::string& File, const std::string& Line, const char*& Step) {
  Step = "cannot create";
  const int Fd = ::open(File.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (Fd < 0) return errno;
  Step = "cannot write";
  // The umask could only take permissions away; this makes sure of 0600.
  int Error = ::fchmod(Fd, 0600) != 0 ? errno : 0;
  if (Error == 0) Error = WriteAll(Fd, Line);
  if (Error == 0 && ::fsync(Fd) != 0) Error = errno;
  if (::close(Fd) != 0 && Error == 0 && errno != EINTR) Error = errno;
  // A file the key did not wholly reach is no key file: it goes.
  if (Error != 0) ::unlink(File.c_str());
  return Error;
}

}  // namespace

int WriteNewKey(const std::optional<std::string>& File) {
  std::string Line;
  WipeOnExit<std::string> WipeLine(Line);
  try {
    Line = GenerateStrongKey();
  } catch (const std::system_error& Error) {
    PrintError(std::string(Error.what()) + "; no key was made");
    return 1;
  }
  Line += '\n';
  if (File) {
    const char* Step = "";
    if (const int Error = WriteNewFile(*File, Line, Step); Error != 0) {
      PrintError(std::string(Step) + " \"" + *File + "\": " + ErrorText(Error) +
                 "; no key was written");
      return 1;
    }
    return 0;
  }
  if (const int Error = WriteAll(STDOUT_FILENO, Line); Error != 0) {
    PrintError(std::string("cannot write to standard output: ") + ErrorText(Error));
    return 1;
  }
  return 0;
}

}  // namespace quenmire
