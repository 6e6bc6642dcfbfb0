#include "cli/KeySource.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include "core/ErrorText.h"
#include "engine/SecureWipe.h"

namespace quenmire {

namespace {

void RemoveOneNewline(std::string& Text) {
  if (Text.ends_with("\r\n")) {
    Text.resize(Text.size() - 2);
  } else if (Text.ends_with('\n')) {
    Text.pop_back();
  }
}

// The room ReadText fills, reserved and locked before a key is read into
// it: the text never moves, so the lock covers every byte of it.
MemoryLock LockedRoom(std::string& Text) {
  Text.reserve(KeyReadLimit + 1);
  return MemoryLock(Text.data(), Text.capacity() + 1);
}

// Reads from Fd until its end, or after a newline when StopAtNewline, keeping
// at most KeyReadLimit + 1 bytes. Returns false with errno set on a read error.
bool ReadText(int Fd, std::string& Text, bool StopAtNewline) {
  // Room for all that is kept, so that the text never moves and leaves a
  // copy of the key behind in memory given back.
  Text.reserve(KeyReadLimit + 1);
  char Byte = 0;
  for (;;) {
    const ssize_t Count = ::read(Fd, &Byte, 1);
    if (Count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (Count == 0) return true;
    if (Text.size() <= KeyReadLimit) Text.push_back(Byte);
    if (StopAtNewline && Byte == '\n') return true;
    if (!StopAtNewline && Text.size() > KeyReadLimit) return true;
  }
}

// The terminal's settings while echo is off, so that a signal that ends the
// program can put echo back first.
int TerminalFd = -1;
termios SavedSettings{};
constexpr int RestoredSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t RestoredSignalCount = std::size(RestoredSignals);

void RestoreTerminalAndDie(int Signal) {
  // On the way out of the program, with no one left to tell: echo comes back
  // if the terminal lets it.
  static_cast<void>(tcsetattr(TerminalFd, TCSAFLUSH, &SavedSettings));
  // The default action ends the program once this handler returns; when it
  // cannot be put back or the signal cannot be sent, the program ends here.
  if (std::signal(Signal, SIG_DFL) == SIG_ERR || std::raise(Signal) != 0) _exit(128 + Signal);
}

class EchoOff {
 public:
  explicit EchoOff(int Fd) {
    if (tcgetattr(Fd, &SavedSettings) != 0) return;
    TerminalFd = Fd;
    for (std::size_t Index = 0; Index < RestoredSignalCount; ++Index) {
      struct sigaction Action {};
      Action.sa_handler = RestoreTerminalAndDie;
      sigemptyset(&Action.sa_mask);
      sigaction(RestoredSignals[Index], &Action, &Previous_[Index]);
    }
    termios Quiet = SavedSettings;
    Quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    Quiet.c_lflag |= ECHONL;  // the Enter key still moves to the next line
    Active_ = tcsetattr(Fd, TCSAFLUSH, &Quiet) == 0;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff() {
    if (TerminalFd < 0) return;
    if (Active_) tcsetattr(TerminalFd, TCSAFLUSH, &SavedSettings);
    for (std::size_t Index = 0; Index < RestoredSignalCount; ++Index) {
      sigaction(RestoredSignals[Index], &Previous_[Index], nullptr);
    }
    TerminalFd = -1;
  }
  bool Active() const { return Active_; }

 private:
  bool Active_ = false;
  struct sigaction Previous_[RestoredSignalCount] {};
};

bool AskOnce(int Fd, const std::string& Prompt, std::string& Key) {
  if (::write(Fd, Prompt.data(), Prompt.size()) < 0) return false;
  if (!ReadText(Fd, Key, true)) return false;
  RemoveOneNewline(Key);
  return true;
}

std::string LowerFirst(std::string Text) {
  if (!Text.empty() && Text.front() >= 'A' && Text.front() <= 'Z') Text.front() += 'a' - 'A';
  return Text;
}

std::string TerminalError(int Error) {
  return std::string("cannot read the key from the terminal: ") + ErrorText(Error);
}

}  // namespace

KeyReading ReadKeyFile(const std::string& Path) {
  KeyReading Reading;
  const bool Standard = Path == "-";
  Reading.KeyLock = LockedRoom(Reading.Key);
  const int Fd = Standard ? STDIN_FILENO : ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0 || !ReadText(Fd, Reading.Key, false)) {
    const int Error = errno;
    Reading.Error = "cannot read the key file " + Path + ": " + ErrorText(Error);
    WipeKey(Reading.Key);
  } else {
    RemoveOneNewline(Reading.Key);
    Reading.Result = KeyReading::Outcome::Read;
  }
  if (!Standard && Fd >= 0) ::close(Fd);
  return Reading;
}

KeyReading AskKeyOnTerminal(bool AskTwice, const std::string& Prompt) {
  KeyReading Reading;
  Reading.KeyLock = LockedRoom(Reading.Key);
  const int Fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Fd < 0) {
    Reading.Result = KeyReading::Outcome::NoTerminal;
    return Reading;
  }
  {
    EchoOff Quiet(Fd);
    if (!Quiet.Active()) {
      Reading.Result = KeyReading::Outcome::NoTerminal;
    } else if (!AskOnce(Fd, Prompt + ": ", Reading.Key)) {
      Reading.Error = TerminalError(errno);
    } else if (!AskTwice) {
      Reading.Result = KeyReading::Outcome::Read;
    } else {
      std::string Again;
      const MemoryLock AgainLock = LockedRoom(Again);
      if (!AskOnce(Fd, "Repeat " + LowerFirst(Prompt) + ": ", Again)) {
        Reading.Error = TerminalError(errno);
      } else {
        Reading.Result =
            Again == Reading.Key ? KeyReading::Outcome::Read : KeyReading::Outcome::Mismatch;
      }
      WipeKey(Again);
    }
  }
  ::close(Fd);
  if (Reading.Result != KeyReading::Outcome::Read) WipeKey(Reading.Key);
  return Reading;
}

void WipeKey(std::string& Key) {
  SecureWipe(Key);
}

}  // namespace quenmire
