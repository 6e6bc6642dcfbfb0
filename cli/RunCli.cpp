#include "RunCli.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CliArguments.h"
#include "FileCommands.h"
#include "KeySource.h"
#include "OneLineMessage.h"
#include "ProgramVersion.h"
#include "TerminalProgress.h"

namespace quenmire {

namespace {

constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

void PrintError(const std::string& Text) {
  std::fputs(("quenmire-cli: " + Text + "\n").c_str(), stderr);
}

int UsageError(const std::string& Text) {
  PrintError(Text);
  std::fputs("Try 'quenmire-cli --help'.\n", stderr);
  return ExitUsage;
}

// Runs the command on one file and reports it. Returns true when it was done
// without any failure or warning.
bool ProcessFile(CliAction Action, const std::string& Path, const std::string& Key, unsigned Jobs) {
  std::unique_ptr<TerminalProgress> Progress;
  CommandHooks Hooks;
  Hooks.Workers = Jobs;
  // The path's bytes as they are: the name is the program's own pattern.
  Hooks.RemovedTemporary = [](const std::string& Removed) {
    PrintError("removed \"" + Removed + "\", an unfinished file that an interrupted command left");
  };
  if (isatty(STDERR_FILENO)) {
    Progress = std::make_unique<TerminalProgress>(STDERR_FILENO, Path);
    Hooks.Display = Progress.get();
    Hooks.SetFullDecryption = [&Progress](bool On) { Progress->SetDecryptDisplay(On); };
  }
  const CommandResult Result =
      Action == CliAction::Encrypt ? EncryptFile(Path, Key, Hooks) : DecryptFile(Path, Key, Hooks);
  if (Progress) Progress->Finish();

  if (Result.Succeeded()) {
    std::fputs((Result.NewPath + "\n").c_str(), stdout);
    std::fflush(stdout);
  }
  if (!Result.Message.empty()) {
    std::fputs((Path + ": " + OneLineMessage(Result.Message) + "\n").c_str(), stderr);
  }
  return Result.Succeeded() && Result.Message.empty();
}

}  // namespace

int RunCli(int ArgumentCount, char** Arguments) {
  const auto Parsed =
      ParseArguments(std::vector<std::string>(Arguments + 1, Arguments + ArgumentCount));
  if (const auto* Error = std::get_if<std::string>(&Parsed)) return UsageError(*Error);
  const CliArguments& Options = std::get<CliArguments>(Parsed);
  if (Options.Action == CliAction::Help) {
    std::fputs(UsageText().c_str(), stdout);
    return ExitDone;
  }
  if (Options.Action == CliAction::Version) {
    std::printf("quenmire-cli %s\n", quenmire::ProgramVersion);
    return ExitDone;
  }

  KeyReading Reading = Options.KeyFile ? ReadKeyFile(*Options.KeyFile)
                                       : AskKeyOnTerminal(Options.Action == CliAction::Encrypt);
  switch (Reading.Result) {
    case KeyReading::Outcome::Read: break;
    case KeyReading::Outcome::NoTerminal:
      return UsageError("no terminal to ask for the key on; give it with --key-file FILE");
    case KeyReading::Outcome::Mismatch:
      PrintError("the two keys differ; nothing was done");
      return ExitFailed;
    case KeyReading::Outcome::Failed:
      PrintError(Reading.Error + "; nothing was done");
      return ExitFailed;
  }

  bool AllDone = true;
  for (const std::string& Path : Options.Files) {
    if (!ProcessFile(Options.Action, Path, Reading.Key, Options.Jobs)) AllDone = false;
  }
  WipeKey(Reading.Key);
  return AllDone ? ExitDone : ExitFailed;
}

}  // namespace quenmire
