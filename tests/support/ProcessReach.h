#pragma once
// What another process can take from a running program, tried for real: a
// debugger's attach, a read of its memory through /proc, a core file when it
// crashes; and what /proc says of its locked memory and core limit.
//
// The programs run without any capability (their bounding set emptied
// before exec): so a test that runs as root sees them as an ordinary user's
// processes, and the "other process of the same user" that tries to reach
// them is a forked child that has dropped every capability too, with the
// same uid. Nothing runs as another uid, so this works from any clone.

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quenmire::testing {

// AddressSanitizer takes mlock and munlock for calls of its own that lock
// nothing and answer success: in its build no lock shows in VmLck.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool LocksReachTheKernel = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool LocksReachTheKernel = false;
#else
inline constexpr bool LocksReachTheKernel = true;
#endif
#else
inline constexpr bool LocksReachTheKernel = true;
#endif

// Empties the calling process's capabilities: the bounding set (so that a
// program it runs as root gets none), the ambient, inheritable, permitted
// and effective sets. Where the process has none to give (not root), the
// calls that need one fail and change nothing.
inline void DropAllCapabilities() {
  for (int Capability = 0; prctl(PR_CAPBSET_READ, Capability, 0, 0, 0) >= 0; ++Capability) {
    prctl(PR_CAPBSET_DROP, Capability, 0, 0, 0);
  }
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct Data[2]{};
  syscall(SYS_capset, &Header, Data);
}

struct Started {
  pid_t Pid = -1;
  int Input = -1;  // the write end of the program's standard input
};

// Starts Words[0] with the arguments after it in Folder, core files allowed
// (RLIMIT_CORE unlimited), without capabilities, its standard input a pipe
// (the write end returned), its output and errors discarded, with Extra
// added to its environment ("NAME=value"). SIGPIPE is ignored from then on.
inline Started StartProgram(const std::vector<std::string>& Words, const std::string& Folder,
                            const std::vector<std::string>& Extra = {}) {
  std::vector<char*> Vector;
  for (const std::string& Word : Words) Vector.push_back(const_cast<char*>(Word.c_str()));
  Vector.push_back(nullptr);
  // A signal the test sends ends the program as it would end it anywhere:
  // AddressSanitizer's build does not take SIGSEGV for a report of its own.
  const char* Sanitizer = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> Settings = Extra;
  Settings.push_back(std::string("ASAN_OPTIONS=") + (Sanitizer != nullptr ? Sanitizer : "") +
                     ":handle_segv=0");
  // The program may end before it has read all that the test writes.
  signal(SIGPIPE, SIG_IGN);
  int In[2];
  if (pipe2(In, O_CLOEXEC) != 0) return {};
  const pid_t Child = fork();
  if (Child == 0) {
    const rlimit Unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_CORE, &Unlimited);
    for (const std::string& Setting : Settings) putenv(const_cast<char*>(Setting.c_str()));
    DropAllCapabilities();
    const int Null = open("/dev/null", O_WRONLY);
    if (chdir(Folder.c_str()) != 0 || Null < 0) _exit(126);
    dup2(In[0], STDIN_FILENO);
    dup2(Null, STDOUT_FILENO);
    dup2(Null, STDERR_FILENO);
    execv(Vector[0], Vector.data());
    _exit(127);
  }
  close(In[0]);
  if (Child < 0) {
    close(In[1]);
    return {};
  }
  return {Child, In[1]};
}

// The value of the line "Name:" of /proc/PID/status, "" where there is none.
inline std::string StatusField(pid_t Pid, const std::string& Name) {
  std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
  std::string Line;
  while (std::getline(Status, Line)) {
    if (Line.rfind(Name + ":", 0) == 0) {
      std::istringstream Rest(Line.substr(Name.size() + 1));
      std::string Value;
      Rest >> Value;
      return Value;
    }
  }
  return "";
}

// The locked memory of a process in kB (VmLck), -1 where it cannot be read.
inline long LockedKiB(pid_t Pid) {
  const std::string Value = StatusField(Pid, "VmLck");
  return Value.empty() ? -1 : std::strtol(Value.c_str(), nullptr, 10);
}

// The soft and hard core limits of a process as /proc/PID/limits writes them
// ("0 0", "unlimited unlimited").
inline std::string CoreLimits(pid_t Pid) {
  std::ifstream Limits("/proc/" + std::to_string(Pid) + "/limits");
  std::string Line;
  while (std::getline(Limits, Line)) {
    if (Line.rfind("Max core file size", 0) == 0) {
      std::istringstream Rest(Line.substr(18));
      std::string Soft, Hard;
      Rest >> Soft >> Hard;
      return Soft + " " + Hard;
    }
  }
  return "";
}

// What a process of the same user, without capabilities, got when it tried
// to reach Target: 0 where it succeeded, else the error.
struct Reach {
  int Attach = -1;  // ptrace(PTRACE_ATTACH)
  int Memory = -1;  // one byte read through /proc/PID/mem, at its first mapping
};

inline Reach ReachAsSameUser(pid_t Target) {
  int Answer[2];
  if (pipe2(Answer, O_CLOEXEC) != 0) return {};
  const pid_t Child = fork();
  if (Child == 0) {
    DropAllCapabilities();
    Reach Got;
    if (ptrace(PTRACE_ATTACH, Target, nullptr, nullptr) == 0) {
      Got.Attach = 0;
      waitpid(Target, nullptr, __WALL);
      ptrace(PTRACE_DETACH, Target, nullptr, nullptr);
    } else {
      Got.Attach = errno;
    }
    const std::string Proc = "/proc/" + std::to_string(Target);
    const int Memory = open((Proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (Memory < 0) {
      Got.Memory = errno;
    } else {
      std::ifstream Maps(Proc + "/maps");
      std::uintptr_t Start = 0;
      Maps >> std::hex >> Start;
      char Byte = 0;
      if (!Maps) {
        Got.Memory = EACCES;
      } else {
        Got.Memory = pread(Memory, &Byte, 1, static_cast<off_t>(Start)) == 1 ? 0 : errno;
      }
      close(Memory);
    }
    const bool Sent = write(Answer[1], &Got, sizeof Got) == static_cast<ssize_t>(sizeof Got);
    _exit(Sent ? 0 : 1);
  }
  close(Answer[1]);
  Reach Got;
  if (Child > 0) {
    if (read(Answer[0], &Got, sizeof Got) != static_cast<ssize_t>(sizeof Got)) Got = {};
    waitpid(Child, nullptr, 0);
  }
  close(Answer[0]);
  return Got;
}

// The system's core_pattern when it names a plain file in the crashing
// process's working folder ("core", "core.%p"); "" otherwise (a pipe to a
// crash reporter, an absolute path), where a test cannot see a core file.
inline std::string CoreFileInWorkingFolder() {
  std::ifstream File("/proc/sys/kernel/core_pattern");
  std::string Pattern;
  std::getline(File, Pattern);
  if (Pattern.empty() || Pattern[0] == '|' || Pattern.find('/') != std::string::npos) return "";
  return Pattern;
}

// Sends Signal to Pid and waits for its end; returns its wait status.
inline int KillAndWait(pid_t Pid, int Signal) {
  kill(Pid, Signal);
  int Status = 0;
  while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  return Status;
}

}  // namespace quenmire::testing
