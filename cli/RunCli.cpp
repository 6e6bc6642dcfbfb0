#include "cli/RunCli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/CliArguments.h"
#include "cli/FileTree.h"
#include "cli/KeySource.h"
#include "cli/OneLineMessage.h"
#include "cli/TerminalProgress.h"
#include "cli/WriteKey.h"
#include "core/ErrorText.h"
#include "core/FileCommands.h"
#include "core/KeyStrength.h"
#include "core/ProgramVersion.h"
#include "core/format/FormatFacts.h"
#include "core/format/KeyText.h"
#include "engine/SecureWipe.h"

namespace quenmire {

namespace {

constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// Set when a message could not be written to standard error: with nothing
// left to tell it on, the exit status says that the run failed. Messages
// come from the commands' threads too.
std::atomic<bool> MessageLost{false};

void WriteMessage(const std::string& Line) {
  if (std::fputs(Line.c_str(), stderr) == EOF) MessageLost = true;
}

void PrintError(const std::string& Text) {
  WriteMessage("quenmire-cli: " + Text + "\n");
}

int UsageError(const std::string& Text) {
  PrintError(Text);
  WriteMessage("Try 'quenmire-cli --help'.\n");
  return ExitUsage;
}

// Help and version: a text that does not reach standard output is a failure.
int PrintText(const std::string& Text) {
  if (std::fputs(Text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    PrintError("cannot write to standard output: " + ErrorText(errno));
    return ExitFailed;
  }
  return ExitDone;
}

bool IsPlainName(std::string_view Name) {
  return !IsEncryptedName(Name);
}

// The keys a command needs, wiped when the command is over.
// The keys of the whole run, in locked storage that is wiped at the end;
// room for the longest text a key file gives, so that they never move.
struct Keys {
  LockedText KeyStorage{KeyReadLimit + 1};
  LockedText NewKeyStorage{KeyReadLimit + 1};
  std::string& Key = *KeyStorage;        // the key (rekey: the old one)
  std::string& NewKey = *NewKeyStorage;  // rekey: the new one
  Keys() = default;
  Keys(const Keys&) = delete;
  Keys& operator=(const Keys&) = delete;
};

// Reads one key from its file or the terminal. Returns 0 when it was read,
// or the exit status after the message.
int ReadOneKey(const std::optional<std::string>& File, bool AskTwice, const std::string& Prompt,
               std::string& Key) {
  KeyReading Reading = File ? ReadKeyFile(*File) : AskKeyOnTerminal(AskTwice, Prompt);
  switch (Reading.Result) {
    case KeyReading::Outcome::Read: break;
    case KeyReading::Outcome::NoTerminal:
      return UsageError("no terminal to ask for the key on; give it with --key-file FILE" +
                        std::string(Prompt == "New key" ? " and --new-key-file FILE" : ""));
    case KeyReading::Outcome::Mismatch:
      PrintError("the two keys differ; nothing was done");
      return ExitFailed;
    case KeyReading::Outcome::Failed:
      PrintError(Reading.Error + "; nothing was done");
      return ExitFailed;
  }
  Key.assign(Reading.Key);
  WipeKey(Reading.Key);
  return ExitDone;
}

int ReadKeys(const CliArguments& Options, Keys& Read) {
  if (Options.Action != CliAction::Rekey) {
    return ReadOneKey(Options.KeyFile, Options.Action == CliAction::Encrypt, "Key", Read.Key);
  }
  if (const int Status = ReadOneKey(Options.KeyFile, false, "Old key", Read.Key); Status != 0) {
    return Status;
  }
  return ReadOneKey(Options.NewKeyFile, true, "New key", Read.NewKey);
}

// Before any work, and even with -q: a key that would be guessed in under a
// year (the new key for rekey) gets a warning; the run goes on.
// A key the commands refuse (empty, too long, not convertible) gets their
// refusal instead.
void WarnOfAWeakKey(const CliArguments& Options, const Keys& Read) {
  if (Options.Action != CliAction::Encrypt && Options.Action != CliAction::Rekey) return;
  const std::string& Key = Options.Action == CliAction::Rekey ? Read.NewKey : Read.Key;
  std::optional<std::string> Converted = KeyToWindows1252(Key);
  if (!Converted) return;
  const bool Usable = !Converted->empty() && Converted->size() <= MaxKeyLength;
  SecureWipe(*Converted);
  if (!Usable) return;
  const KeyStrength Strength = EstimateKeyStrength(Key);
  if (Strength.Weak) PrintError(WeakKeyWarning(Strength));
}

// What one run over its files did, for the summary of -r.
struct Tally {
  std::size_t Done = 0, Failed = 0, Skipped = 0;
};

std::uint64_t SizeOf(const std::string& Path) {
  struct stat Status {};
  return ::lstat(Path.c_str(), &Status) == 0 && S_ISREG(Status.st_mode)
             ? static_cast<std::uint64_t>(Status.st_size)
             : 0;
}

class Runner {
 public:
  Runner(const CliArguments& Options, const Keys& Read) : Options_(Options), Keys_(Read) {}

  // Runs the command on one file and reports it: the new name on standard
  // output, and its messages (refusals, failures, warnings, notes) on
  // standard error after the name. Returns true when it was done without any
  // failure or warning.
  bool ProcessFile(const std::string& Path) {
    // Taken before: the name is gone once the command is done.
    const std::uint64_t Size = SizeOf(Path);
    std::unique_ptr<TerminalProgress> Progress;
    CommandHooks Hooks;
    Hooks.Workers = Options_.Jobs;
    // The path's bytes as they are: the name is the program's own pattern.
    // A note, not an error: -q leaves it out.
    if (!Options_.Quiet) {
      Hooks.RemovedTemporary = [](const std::string& Removed) {
        PrintError("removed \"" + Removed +
                   "\", an unfinished file that an interrupted command left");
      };
      Hooks.KeptTemporary = [](const std::string& Kept) {
        PrintError("left \"" + Kept +
                   "\" in place, a file that an interrupted command left: it may hold the only "
                   "whole copy of a file");
      };
      Hooks.PutBackOriginal = [](const std::string& PutBack) {
        PrintError("put \"" + PutBack +
                   "\" back under its name: an interrupted command had moved it aside");
      };
    }
    // Once per folder in a run: a look reads the whole folder, and a run over
    // many files of one folder would read it once for each.
    Hooks.LookForLeftovers = [this](const struct stat& Folder) {
      return LookedIn_.emplace(Folder.st_dev, Folder.st_ino).second;
    };
    const bool ToFiles = Options_.Action != CliAction::Cat;
    if (ToFiles && !Options_.Quiet && isatty(STDERR_FILENO)) {
      Progress = std::make_unique<TerminalProgress>(STDERR_FILENO, Path, Size, &Run_);
      Hooks.Display = Progress.get();
      Hooks.SetFullDecryption = [&Progress](bool On) { Progress->SetDecryptDisplay(On); };
    }
    const CommandResult Result = Run(Path, Hooks);
    if (Progress) Progress->Finish();
    Run_.DoneBytes += Size;

    if (Result.Succeeded() && ToFiles && !Options_.Quiet) PrintName(Result.NewPath);
    ReportMessages(Path, Result);
    return Result.Succeeded() && Result.Message.empty();
  }

  // Standard input to standard output.
  bool ProcessStream() {
    CommandHooks Hooks;
    Hooks.Workers = Options_.Jobs;
    const CommandResult Result = Options_.Action == CliAction::Encrypt
                                     ? EncryptStream(STDIN_FILENO, STDOUT_FILENO, Keys_.Key, Hooks)
                                     : DecryptStream(STDIN_FILENO, STDOUT_FILENO, Keys_.Key, Hooks);
    ReportMessages("-", Result);
    return Result.Succeeded() && Result.Message.empty();
  }

  RunProgress& Progress() { return Run_; }
  bool OutputFailed() const { return OutputFailed_; }

 private:
  CommandResult Run(const std::string& Path, const CommandHooks& Hooks) {
    switch (Options_.Action) {
      case CliAction::Encrypt: return EncryptFile(Path, Keys_.Key, Hooks);
      case CliAction::Decrypt: return DecryptFile(Path, Keys_.Key, Hooks);
      case CliAction::Rekey: return RekeyFile(Path, Keys_.Key, Keys_.NewKey, Hooks);
      default: return CatFile(Path, Keys_.Key, STDOUT_FILENO, Hooks);
    }
  }

  void PrintName(const std::string& Name) {
    if (OutputFailed_) return;
    if (std::fputs((Name + "\n").c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
      const int Error = errno;
      OutputFailed_ = true;
      PrintError(std::string("cannot write to standard output: ") + ErrorText(Error) +
                 "; the files go on being processed");
    }
  }

  // The messages that come with a file's result, one line each.
  static void ReportMessages(const std::string& Path, const CommandResult& Result) {
    if (!Result.Message.empty()) {
      WriteMessage(Path + ": " + OneLineMessage(Result.Message) + "\n");
    }
  }

  const CliArguments& Options_;
  const Keys& Keys_;
  RunProgress Run_;
  bool OutputFailed_ = false;
  // The folders (device, inode) already looked in for leftovers.
  std::set<std::pair<dev_t, ino_t>> LookedIn_;
};

// The files of the run: the arguments, and with -r what lies under the
// folders among them.
std::vector<TreeEntry> FilesOfRun(const CliArguments& Options) {
  std::vector<TreeEntry> Entries;
  const auto Take = Options.Action == CliAction::Encrypt ? IsPlainName : IsEncryptedName;
  for (const std::string& Path : Options.Files) {
    struct stat Status {};
    if (Options.Recursive && ::lstat(Path.c_str(), &Status) == 0 && S_ISDIR(Status.st_mode)) {
      std::vector<TreeEntry> Under = ListTree(Path, Take);
      Entries.insert(Entries.end(), Under.begin(), Under.end());
    } else {
      Entries.push_back({Path, {}});
    }
  }
  return Entries;
}

const char* DoneWord(CliAction Action) {
  switch (Action) {
    case CliAction::Encrypt: return "encrypted";
    case CliAction::Decrypt: return "decrypted";
    default: return "given a new key";
  }
}

std::string Count(std::size_t Number, const char* One, const char* Many) {
  return std::to_string(Number) + " " + (Number == 1 ? One : Many);
}

int RunFiles(const CliArguments& Options, const Keys& Read) {
  Runner Files(Options, Read);
  const std::vector<TreeEntry> Entries = FilesOfRun(Options);
  Tally Counts;
  for (const TreeEntry& Entry : Entries) {
    if (Entry.Skipped.empty()) {
      ++Files.Progress().FileCount;
      Files.Progress().TotalBytes += SizeOf(Entry.Path);
    }
  }
  for (const TreeEntry& Entry : Entries) {
    if (!Entry.Skipped.empty()) {
      // A folder that cannot be read is a failure; a file left alone is not.
      const bool Failure = Entry.Skipped.starts_with("cannot");
      if (Failure) {
        ++Counts.Failed;
      } else {
        ++Counts.Skipped;
      }
      if (Failure || !Options.Quiet) {
        WriteMessage(Entry.Path + ": " + Entry.Skipped + "\n");
      }
      continue;
    }
    ++Files.Progress().FileNumber;
    if (Files.ProcessFile(Entry.Path)) {
      ++Counts.Done;
    } else {
      ++Counts.Failed;
    }
  }
  if (Options.Recursive && !Options.Quiet) {
    PrintError(Count(Counts.Done, "file ", "files ") + DoneWord(Options.Action) + ", " +
               Count(Counts.Failed, "failed", "failed") + ", " +
               Count(Counts.Skipped, "skipped", "skipped"));
  }
  return Counts.Failed == 0 && !Files.OutputFailed() ? ExitDone : ExitFailed;
}

int RunCommand(int ArgumentCount, char** Arguments) {
  const auto Parsed =
      ParseArguments(std::vector<std::string>(Arguments + 1, Arguments + ArgumentCount));
  if (const auto* Error = std::get_if<std::string>(&Parsed)) return UsageError(*Error);
  const CliArguments& Options = std::get<CliArguments>(Parsed);
  if (Options.Action == CliAction::Help) return PrintText(Options.HelpText);
  if (Options.Action == CliAction::Version) {
    return PrintText(std::string("quenmire-cli ") + quenmire::ProgramVersion + "\n");
  }
  // A closed standard output is a write error with a message, not a silent death.
  // (signal fails only for a signal number that does not exist.)
  // NOLINTNEXTLINE(cert-err33-c)
  std::signal(SIGPIPE, SIG_IGN);
  if (Options.Action == CliAction::Keygen) return WriteNewKey(Options.Output);

  const bool Stream = Options.Files.size() == 1 && Options.Files.front() == "-";
  if (Stream && isatty(STDIN_FILENO)) {
    return UsageError(
        "standard input is a terminal: give the data through a pipe or a "
        "redirection");
  }
  if (Stream && Options.Action == CliAction::Encrypt && isatty(STDOUT_FILENO)) {
    return UsageError(
        "standard output is a terminal: redirect the encrypted data to a file or "
        "a pipe");
  }

  Keys Read;
  if (const int Status = ReadKeys(Options, Read); Status != ExitDone) return Status;
  WarnOfAWeakKey(Options, Read);
  if (Stream) {
    Runner Filter(Options, Read);
    return Filter.ProcessStream() ? ExitDone : ExitFailed;
  }
  return RunFiles(Options, Read);
}

}  // namespace

int RunCli(int ArgumentCount, char** Arguments) {
  const int Status = RunCommand(ArgumentCount, Arguments);
  return Status == ExitDone && MessageLost ? ExitFailed : Status;
}

}  // namespace quenmire
