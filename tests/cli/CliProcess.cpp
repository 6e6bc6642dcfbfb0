#include "tests/cli/CliProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "tests/support/TempFolder.h"

#if defined(__x86_64__)
#define QUENMIRE_AUDIT_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define QUENMIRE_AUDIT_ARCH AUDIT_ARCH_AARCH64
#else
#error "the seccomp filter of RunCliWithoutRandom knows no other architecture"
#endif

namespace quenmire::testing {

namespace {

constexpr auto Deadline = std::chrono::seconds(120);

std::vector<char*> ArgumentVector(std::vector<std::string>& Words) {
  std::vector<char*> Vector;
  for (std::string& Word : Words) Vector.push_back(Word.data());
  Vector.push_back(nullptr);
  return Vector;
}

std::vector<std::string> CommandLine(const std::vector<std::string>& Arguments,
                                     const std::string& Program = QUENMIRE_CLI_PATH) {
  std::vector<std::string> Words{Program};
  Words.insert(Words.end(), Arguments.begin(), Arguments.end());
  return Words;
}

int ExitCodeOf(pid_t Child) {
  int Status = 0;
  while (waitpid(Child, &Status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Prepare, if given, runs in the child just before the program starts.
CliRun RunProgram(const std::vector<std::string>& Arguments, const std::string& Input,
                  void (*Prepare)(), const std::string& Program = QUENMIRE_CLI_PATH) {
  std::vector<std::string> Words = CommandLine(Arguments, Program);
  std::vector<char*> Vector = ArgumentVector(Words);
  int In[2], Out[2], Err[2];
  if (pipe2(In, O_CLOEXEC) != 0 || pipe2(Out, O_CLOEXEC) != 0 || pipe2(Err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  const pid_t Child = fork();
  if (Child == 0) {
    setsid();  // no controlling terminal
    if (Prepare != nullptr) Prepare();
    dup2(In[0], STDIN_FILENO);
    dup2(Out[1], STDOUT_FILENO);
    dup2(Err[1], STDERR_FILENO);
    execv(Vector[0], Vector.data());
    _exit(127);
  }
  close(In[0]);
  close(Out[1]);
  close(Err[1]);
  signal(SIGPIPE, SIG_IGN);  // the program may not read all of its input
  if (!Input.empty() && write(In[1], Input.data(), Input.size()) < 0) ADD_FAILURE() << "write";
  close(In[1]);

  CliRun Run;
  pollfd Polls[2] = {{Out[0], POLLIN, 0}, {Err[0], POLLIN, 0}};
  std::string* Sinks[2] = {&Run.Out, &Run.Err};
  int Open = 2;
  while (Open > 0 && poll(Polls, 2, -1) >= 0) {
    for (int Index = 0; Index < 2; ++Index) {
      if (Polls[Index].fd < 0 || Polls[Index].revents == 0) continue;
      char Buffer[4096];
      const ssize_t Count = read(Polls[Index].fd, Buffer, sizeof Buffer);
      if (Count > 0) {
        Sinks[Index]->append(Buffer, static_cast<std::size_t>(Count));
      } else {
        close(Polls[Index].fd);
        Polls[Index].fd = -1;
        --Open;
      }
    }
  }
  Run.ExitCode = ExitCodeOf(Child);
  Run.KeyWarning = TakeKeyWarning(Run.Err);
  return Run;
}

}  // namespace

std::string TakeKeyWarning(std::string& Err) {
  if (!Err.starts_with("quenmire-cli: this key could be guessed in ")) return {};
  const std::string::size_type End = Err.find('\n');
  const std::string Line = Err.substr(0, End == std::string::npos ? End : End + 1);
  Err.erase(0, Line.size());
  return Line;
}

CliRun RunCli(const std::vector<std::string>& Arguments, const std::string& Input) {
  return RunProgram(Arguments, Input, nullptr);
}

CliRun RunCliAsNobody(const std::vector<std::string>& Arguments) {
  if (geteuid() != 0) return RunCli(Arguments);
  // nobody may not reach the built program: the build tree can sit below a
  // folder that only its owner may enter (a clone in a home folder of mode
  // 0700, or in what mktemp -d makes). So nobody runs a copy, in a folder
  // of its own that everyone may enter, removed afterwards.
  TempFolder Copy;
  const std::string Program = Copy / "quenmire-cli";
  std::error_code Error;
  std::filesystem::copy_file(QUENMIRE_CLI_PATH, Program, Error);
  if (Error || ::chmod(Program.c_str(), 0755) != 0 || ::chmod(Copy.Path().c_str(), 0755) != 0) {
    ADD_FAILURE() << "cannot copy the program to " << Program;
    return {};
  }
  // Under the leak checker, the suppressions file named in LSAN_OPTIONS is
  // in the source tree too, and a sanitized program that cannot read it
  // stops at once: nobody gets a copy beside the program.
  const char* Options = std::getenv("LSAN_OPTIONS");
  const std::string Saved = Options != nullptr ? Options : "";
  const std::string::size_type Start = Saved.find("suppressions=");
  if (Start != std::string::npos) {
    const std::string::size_type From = Start + std::strlen("suppressions=");
    const std::string::size_type End = Saved.find(':', From);
    const std::string Suppressions = Copy / "lsan.supp";
    std::filesystem::copy_file(Saved.substr(From, End - From), Suppressions, Error);
    if (Error || ::chmod(Suppressions.c_str(), 0644) != 0) {
      ADD_FAILURE() << "cannot copy the leak checker's suppressions to " << Suppressions;
      return {};
    }
    std::string Changed = Saved;
    Changed.replace(From, End == std::string::npos ? End : End - From, Suppressions);
    ::setenv("LSAN_OPTIONS", Changed.c_str(), 1);
  }
  CliRun Run = RunProgram(Arguments, "", [] {
    const gid_t Nobody = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(126);
  }, Program);
  if (Start != std::string::npos) ::setenv("LSAN_OPTIONS", Saved.c_str(), 1);
  return Run;
}

CliRun RunCliWithoutRandom(const std::vector<std::string>& Arguments) {
  return RunProgram(Arguments, "", [] {
    // A seccomp filter: getrandom() fails with EIO, every other call is let
    // through (on another architecture than the one built for, the program
    // is killed and the test sees it).
    sock_filter Filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, QUENMIRE_AUDIT_ARCH, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog Program{static_cast<unsigned short>(std::size(Filter)), Filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Program) != 0) {
      _exit(125);
    }
  });
}

TerminalRun RunCliOnTerminal(const std::vector<std::string>& Arguments,
                             const std::vector<std::pair<std::string, std::string>>& Answers) {
  std::vector<std::string> Words = CommandLine(Arguments);
  std::vector<char*> Vector = ArgumentVector(Words);
  int Terminal = -1;
  const pid_t Child = forkpty(&Terminal, nullptr, nullptr, nullptr);
  if (Child == 0) {
    execv(Vector[0], Vector.data());
    _exit(127);
  }
  TerminalRun Run;
  if (Child < 0) {
    ADD_FAILURE() << "forkpty failed";
    return Run;
  }
  std::size_t Next = 0;        // the next answer to give
  std::size_t SearchFrom = 0;  // where in the output its prompt may start
  const auto Start = std::chrono::steady_clock::now();
  for (;;) {
    if (std::chrono::steady_clock::now() - Start > Deadline) {
      ADD_FAILURE() << "the program did not finish; output so far: " << Run.Output;
      kill(Child, SIGKILL);
      break;
    }
    pollfd Poll{Terminal, POLLIN, 0};
    if (poll(&Poll, 1, 1000) <= 0) continue;
    char Buffer[4096];
    const ssize_t Count = read(Terminal, Buffer, sizeof Buffer);
    if (Count <= 0) break;  // EIO: the program has closed the terminal
    Run.Output.append(Buffer, static_cast<std::size_t>(Count));
    if (Next < Answers.size()) {
      const auto Found = Run.Output.find(Answers[Next].first, SearchFrom);
      if (Found != std::string::npos) {
        const std::string Typed = Answers[Next].second + "\n";
        if (write(Terminal, Typed.data(), Typed.size()) < 0) ADD_FAILURE() << "write";
        SearchFrom = Found + Answers[Next].first.size();
        ++Next;
      }
    }
  }
  close(Terminal);
  Run.ExitCode = ExitCodeOf(Child);
  return Run;
}

int StartCli(const std::vector<std::string>& Arguments) {
  std::vector<std::string> Words = CommandLine(Arguments);
  std::vector<char*> Vector = ArgumentVector(Words);
  const pid_t Child = fork();
  if (Child == 0) {
    setsid();
    const int Null = open("/dev/null", O_RDWR);
    dup2(Null, STDIN_FILENO);
    dup2(Null, STDOUT_FILENO);
    dup2(Null, STDERR_FILENO);
    execv(Vector[0], Vector.data());
    _exit(127);
  }
  return Child;
}

}  // namespace quenmire::testing
