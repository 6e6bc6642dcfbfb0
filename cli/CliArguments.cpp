#include "CliArguments.h"

#include <charconv>

namespace quenmire {

namespace {

const std::string KeyFileOption = "--key-file";
const std::string JobsOption = "--jobs";
// More threads than any machine has cores is a typing error.
constexpr unsigned MaxJobs = 4096;

// The count of -j / --jobs: a whole number from 1 to MaxJobs.
std::optional<unsigned> ParseJobs(const std::string& Text) {
  unsigned Count = 0;
  const char* End = Text.data() + Text.size();
  const auto [Stop, Error] = std::from_chars(Text.data(), End, Count);
  if (Error != std::errc() || Stop != End || Count < 1 || Count > MaxJobs) return std::nullopt;
  return Count;
}

}  // namespace

std::variant<CliArguments, std::string> ParseArguments(const std::vector<std::string>& Arguments) {
  CliArguments Result;
  std::optional<std::string> Command;
  bool Help = false;
  bool Version = false;
  bool OptionsEnded = false;

  for (std::size_t Index = 0; Index < Arguments.size(); ++Index) {
    const std::string& Argument = Arguments[Index];
    const bool IsOption = !OptionsEnded && Argument.size() > 1 && Argument.front() == '-';
    if (!IsOption) {
      if (!Command) {
        Command = Argument;
      } else {
        Result.Files.push_back(Argument);
      }
      continue;
    }
    if (Argument == "--") {
      OptionsEnded = true;
    } else if (Argument == "--help" || Argument == "-h") {
      Help = true;
    } else if (Argument == "--version") {
      Version = true;
    } else if (Argument == KeyFileOption || Argument.starts_with(KeyFileOption + "=")) {
      if (Result.KeyFile) return std::string("--key-file given twice");
      if (Argument == KeyFileOption) {
        if (Index + 1 == Arguments.size()) return std::string("--key-file needs a file name");
        Result.KeyFile = Arguments[++Index];
      } else {
        Result.KeyFile = Argument.substr(KeyFileOption.size() + 1);
      }
      if (Result.KeyFile->empty()) return std::string("--key-file needs a file name");
    } else if (Argument == "-j" || Argument == JobsOption || Argument.starts_with("-j") ||
               Argument.starts_with(JobsOption + "=")) {
      std::string Count;
      if (Argument == "-j" || Argument == JobsOption) {
        if (Index + 1 == Arguments.size()) return Argument + " needs a number of threads";
        Count = Arguments[++Index];
      } else {
        Count = Argument.starts_with("-j") ? Argument.substr(2)
                                           : Argument.substr(JobsOption.size() + 1);
      }
      const std::optional<unsigned> Jobs = ParseJobs(Count);
      if (!Jobs) {
        return "-j/--jobs needs a whole number of threads from 1 to " + std::to_string(MaxJobs);
      }
      Result.Jobs = *Jobs;
    } else {
      return "unknown option " + Argument.substr(0, Argument.find('='));
    }
  }

  if (Help) {
    Result.Action = CliAction::Help;
    return Result;
  }
  if (Version) {
    Result.Action = CliAction::Version;
    return Result;
  }
  if (!Command) return std::string("no command given (encrypt or decrypt)");
  if (*Command == "encrypt") {
    Result.Action = CliAction::Encrypt;
  } else if (*Command == "decrypt") {
    Result.Action = CliAction::Decrypt;
  } else {
    // Not repeated: it could be a key typed in the wrong place.
    return std::string("unknown command: the first word must be encrypt or decrypt");
  }
  if (Result.Files.empty()) return std::string("no file given");
  return Result;
}

std::string UsageText() {
  return "Usage: quenmire-cli encrypt [--key-file FILE] [-j N] FILE...\n"
         "       quenmire-cli decrypt [--key-file FILE] [-j N] FILE...\n"
         "\n"
         "Encrypts or decrypts each FILE in place with the Serpent cipher.\n"
         "encrypt replaces FILE by its encrypted form, named FILE.qnm;\n"
         "decrypt turns FILE.qnm back into FILE.\n"
         "\n"
         "The key (1 to 32 characters) is asked for on the terminal, twice when\n"
         "encrypting, with echo off. It is never taken from the command line.\n"
         "\n"
         "Options:\n"
         "  --key-file FILE  read the key from FILE instead (its text as UTF-8,\n"
         "                   one trailing newline removed); \"-\" reads standard input\n"
         "  -j, --jobs N     use N worker threads (default: all cores)\n"
         "  --help           show this text\n"
         "  --version        show the version\n"
         "\n"
         "Prints the new name of each file done on standard output, and a message\n"
         "for each file refused or failed on standard error.\n"
         "Exit status: 0 every file done, 1 a file refused or failed, 2 usage error.\n";
}

}  // namespace quenmire
