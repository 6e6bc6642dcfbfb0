/*
 * Runs quenmire-cli as a child with a chosen standard input and output, no controlling terminal,
 * and standard error captured into the returned StreamRun with the exit status. RunCliWithFiles
 * wires both ends to files, and RunCliIntoClosedPipe gives it an output pipe that no one reads.
 */
#include "tests/cli/CliStreams.h"

#include "tests/cli/CliProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quenmire::testing {

// A negative InFd or OutFd becomes /dev/null. Vector points into Words, so Words must outlive the
// execv call.
StreamRun RunCliWithStreams(const std::vector<std::string>& Arguments, int InFd, int OutFd) {
  std::vector<std::string> Words{QUENMIRE_CLI_PATH};
  Words.insert(Words.end(), Arguments.begin(), Arguments.end());
  std::vector<char*> Vector;
  for (std::string& Word : Words) Vector.push_back(Word.data());
  Vector.push_back(nullptr);
  int Err[2];
  if (pipe2(Err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  const pid_t Child = fork();
  if (Child == 0) {
    setsid();  // no controlling terminal
    const int Null = open("/dev/null", O_RDWR);
    dup2(InFd >= 0 ? InFd : Null, STDIN_FILENO);
    dup2(OutFd >= 0 ? OutFd : Null, STDOUT_FILENO);
    // dup2 leaves the new descriptor without O_CLOEXEC, so only these copies survive execv.
    dup2(Err[1], STDERR_FILENO);
    // The program must not rely on the signal's default either way.
    signal(SIGPIPE, SIG_DFL);
    execv(Vector[0], Vector.data());
    _exit(127);
  }
  // The parent's copy of the write end must be closed, or the read loop below never sees end of
  // file.
  close(Err[1]);
  StreamRun Run;
  char Buffer[4096];
  // Standard error is drained before waitpid, so a child writing much to it cannot block on a full
  // pipe.
  for (;;) {
    const ssize_t Count = read(Err[0], Buffer, sizeof Buffer);
    if (Count < 0 && errno == EINTR) continue;
    if (Count <= 0) break;
    Run.Err.append(Buffer, static_cast<std::size_t>(Count));
  }
  close(Err[0]);
  int Status = 0;
  while (waitpid(Child, &Status, 0) < 0) {
    if (errno != EINTR) return Run;
  }
  // A child killed by a signal, such as SIGPIPE, gives -1.
  Run.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  Run.KeyWarning = TakeKeyWarning(Run.Err);
  return Run;
}

StreamRun RunCliWithFiles(const std::vector<std::string>& Arguments, const std::string& InPath,
                          const std::string& OutPath) {
  const int In = open(InPath.c_str(), O_RDONLY | O_CLOEXEC);
  const int Out = open(OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(In, 0) << InPath;
  EXPECT_GE(Out, 0) << OutPath;
  StreamRun Run = RunCliWithStreams(Arguments, In, Out);
  close(In);
  close(Out);
  return Run;
}

StreamRun RunCliIntoClosedPipe(const std::vector<std::string>& Arguments,
                               const std::string& InPath) {
  int Out[2];
  if (pipe2(Out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  // With the read end already closed, every write by the child fails with EPIPE.
  close(Out[0]);
  const int In = InPath.empty() ? -1 : open(InPath.c_str(), O_RDONLY | O_CLOEXEC);
  StreamRun Run = RunCliWithStreams(Arguments, In, Out[1]);
  if (In >= 0) close(In);
  close(Out[1]);
  return Run;
}

}  // namespace quenmire::testing
