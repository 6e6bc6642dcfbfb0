// The signals that end the program, on the hidden-name path: each removes
// the temporary file first; one ignored from the start stays ignored; one
// that reaches another thread neither ends the program without the removal
// nor is taken by a worker.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "core/replace/SignalCleanup.h"
#include "tests/core/InjectedCalls.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WithoutUnnamedFiles;
using testing::WriteBytes;

const std::string SignalCleanupKey = "signal cleanup key";

struct ChildEnd {
  bool Exited = false;
  int Code = -1;   // when Exited
  int Signal = 0;  // when ended by a signal
};

// Runs Body in a child process (no core file) and waits for it; Body's
// return value is the child's exit status.
ChildEnd RunInChild(const std::function<int()>& Body) {
  const pid_t Child = fork();
  if (Child == 0) {
    const rlimit NoCore{0, 0};
    setrlimit(RLIMIT_CORE, &NoCore);
    _exit(Body());
  }
  ChildEnd End;
  int Status = 0;
  if (Child < 0 || waitpid(Child, &Status, 0) != Child) return End;
  End.Exited = WIFEXITED(Status);
  if (End.Exited) End.Code = WEXITSTATUS(Status);
  if (WIFSIGNALED(Status)) End.Signal = WTERMSIG(Status);
  return End;
}

// The command on the hidden-name path, with Act run at the Count-th write
// of the result.
int EncryptActingAtWrite(const std::string& Path, int Count, std::size_t ChunkSize,
                         std::function<void()> Act) {
  FileSystemCalls Calls = SystemCalls();
  WithoutUnnamedFiles(Calls);
  auto Writes = std::make_shared<int>(0);
  Calls.Write = [Writes, Count, Act](int Fd, const void* Buffer, size_t Size) {
    if (++*Writes == Count) Act();
    return SystemCalls().Write(Fd, Buffer, Size);
  };
  return EncryptFileWith(Path, SignalCleanupKey, {}, Calls, ChunkSize).Succeeded() ? 0 : 1;
}

const char* SignalName(int Signal) {
  return Signal == SIGINT ? "INT" : Signal == SIGTERM ? "TERM" : Signal == SIGHUP ? "HUP" : "QUIT";
}

// The descriptor the command writes the temporary through is closed before
// the name goes: a FUSE mount keeps a file removed while open as
// ".fuse_hidden…" until the process ends.
int ArmedFd = -1;

TEST(SignalCleanup, TheTemporaryIsClosedBeforeItsNameGoes) {
  TempFolder Folder;
  const ChildEnd End = RunInChild([&Folder] {
    const int FolderFd = open(Folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ArmedFd = openat(FolderFd, ".quenmire-closed.tmp", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (FolderFd < 0 || ArmedFd < 0) return 3;
    // The action before: what runs once the cleanup is done.
    struct sigaction Record {};
    Record.sa_handler = [](int) { _exit(fcntl(ArmedFd, F_GETFD) == -1 && errno == EBADF ? 0 : 1); };
    sigaction(SIGTERM, &Record, nullptr);
    if (!ArmSignalCleanup(FolderFd, ".quenmire-closed.tmp", ArmedFd)) return 4;
    raise(SIGTERM);
    return 2;
  });
  EXPECT_TRUE(End.Exited);
  EXPECT_EQ(End.Code, 0) << "1: the descriptor was still open";
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{});
}

TEST(SignalCleanup, EachStopSignalRemovesTheTemporaryFileAndEndsTheProgram) {
  for (const int Signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    TempFolder Folder;
    const std::string Plain = testing::RandomBytes(3000, 31);
    WriteBytes(Folder / "plain", Plain);
    const ChildEnd End = RunInChild([&] {
      return EncryptActingAtWrite(Folder / "plain", 3, 256, [Signal] { kill(getpid(), Signal); });
    });
    EXPECT_EQ(End.Signal, Signal) << SignalName(Signal);
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"plain"}) << SignalName(Signal);
    EXPECT_TRUE(ReadBytes(Folder / "plain") == Plain);
  }
}

// nohup leaves SIGHUP ignored, a script's "cmd &" SIGINT and SIGQUIT: such
// a signal changes nothing, and the command completes.
TEST(SignalCleanup, ASignalIgnoredFromTheStartStaysIgnored) {
  for (const int Signal : {SIGHUP, SIGINT, SIGQUIT}) {
    TempFolder Folder;
    const std::string Plain = testing::RandomBytes(3000, 32);
    WriteBytes(Folder / "plain", Plain);
    const ChildEnd End = RunInChild([&] {
      signal(Signal, SIG_IGN);
      const int Code =
          EncryptActingAtWrite(Folder / "plain", 3, 256, [Signal] { kill(getpid(), Signal); });
      // Still ignored once the command is over.
      struct sigaction Now {};
      sigaction(Signal, nullptr, &Now);
      return Code != 0 ? Code : Now.sa_handler == SIG_IGN ? 0 : 2;
    });
    EXPECT_TRUE(End.Exited && End.Code == 0)
        << SignalName(Signal) << ": exit " << End.Code << ", signal " << End.Signal;
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"plain.qnm"});
    EXPECT_TRUE(ReadBytes(Folder / "plain.qnm") ==
                testing::ReferenceEncryptedFile(SignalCleanupKey, Plain));
  }
}

// A thread that exists before the command, as Qt's do in the window, started
// after the program blocked the stop signals at the top of main.
class SetUpThread {
 public:
  SetUpThread()
      : Thread_([this] {
          std::unique_lock Guard(Lock_);
          Ended_.wait(Guard, [this] { return End_; });
        }) {}
  SetUpThread(const SetUpThread&) = delete;
  SetUpThread& operator=(const SetUpThread&) = delete;
  ~SetUpThread() {
    {
      const std::lock_guard Guard(Lock_);
      End_ = true;
    }
    Ended_.notify_all();
    Thread_.join();
  }

 private:
  std::mutex Lock_;
  std::condition_variable Ended_;
  bool End_ = false;
  std::thread Thread_;
};

// TERM sent to the process just after the temporary file is made, before
// the handler knows its name: the command's thread holds the signal back
// then, and the other thread must not take it (its default action would end
// the program with the file left). It waits for the handler instead.
TEST(SignalCleanup, ASignalWhileTheNameIsMadeWaitsForTheHandler) {
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(3000, 33);
  WriteBytes(Folder / "plain", Plain);
  const ChildEnd End = RunInChild([&] {
    BlockStopSignals();
    const SetUpThread Other;
    AcceptStopSignals();
    FileSystemCalls Calls = SystemCalls();
    WithoutUnnamedFiles(Calls);
    Calls.OpenAt = [Real = Calls.OpenAt](int Dir, const char* Name, int Flags, mode_t Mode) {
      const int Fd = Real(Dir, Name, Flags, Mode);
      if ((Flags & O_CREAT) != 0 && Fd >= 0) {
        kill(getpid(), SIGTERM);
        // Time for another thread to take it, if one could.
        usleep(100000);
      }
      return Fd;
    };
    return EncryptFileWith(Folder / "plain", SignalCleanupKey, {}, Calls).Succeeded() ? 0 : 1;
  });
  EXPECT_EQ(End.Signal, SIGTERM) << "exit " << End.Code;
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"plain"});
  EXPECT_TRUE(ReadBytes(Folder / "plain") == Plain);
}

// The result is written by the disk thread while the calling thread ciphers
// the next piece; a signal sent to that worker alone stays pending there: it
// ends nothing, and the command completes.
TEST(SignalCleanup, AWorkerTakesNoStopSignal) {
  for (const int Signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    TempFolder Folder;
    const std::string Plain = testing::RandomBytes(64 << 10, 34);
    WriteBytes(Folder / "plain", Plain);
    const ChildEnd End = RunInChild([&] {
      const std::thread::id Caller = std::this_thread::get_id();
      auto Sent = std::make_shared<bool>(false);
      FileSystemCalls Calls = SystemCalls();
      WithoutUnnamedFiles(Calls);
      Calls.Write = [Caller, Sent, Signal](int Fd, const void* Buffer, size_t Size) {
        if (!*Sent && std::this_thread::get_id() != Caller) {
          *Sent = true;
          pthread_kill(pthread_self(), Signal);
        }
        return SystemCalls().Write(Fd, Buffer, Size);
      };
      const bool Done =
          EncryptFileWith(Folder / "plain", SignalCleanupKey, {}, Calls, 4096).Succeeded();
      return !*Sent ? 3 : Done ? 0 : 1;
    });
    EXPECT_TRUE(End.Exited && End.Code == 0)
        << SignalName(Signal) << ": exit " << End.Code << ", signal " << End.Signal;
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"plain.qnm"});
    EXPECT_TRUE(ReadBytes(Folder / "plain.qnm") ==
                testing::ReferenceEncryptedFile(SignalCleanupKey, Plain));
  }
}

}  // namespace
}  // namespace quenmire
