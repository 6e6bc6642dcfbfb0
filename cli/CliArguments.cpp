#include "CliArguments.h"

#include <CLI/CLI.hpp>
#include <algorithm>

namespace quenmire {

namespace {

// What CLI11 sees in place of a file or key file name (see SplitOffNames).
const char* const NamePlaceholder = "file";

// More threads than any machine has cores is a typing error.
constexpr unsigned MaxJobs = 4096;

const char* const Description =
    "Encrypts and decrypts files in place with the Serpent cipher.\n"
    "encrypt replaces FILE by its encrypted form FILE.qnm; decrypt turns FILE.qnm\n"
    "back into FILE; rekey gives FILE.qnm a new key; cat shows FILE.qnm's contents\n"
    "on standard output and writes nothing to disk. With \"-\" as the only FILE,\n"
    "encrypt and decrypt read standard input and write standard output. keygen\n"
    "makes a random key of 32 characters.\n"
    "\n"
    "The key (1 to 32 characters) is asked for on the terminal with echo off,\n"
    "twice for a new key. It is never taken from the command line.";

const char* const Footer =
    "Prints the new name of each file done on standard output (not with cat or\n"
    "\"-\"), and a message for each file refused or failed on standard error.\n"
    "Exit status: 0 every file done, 1 a file refused or failed, 2 usage error.\n";

// The verbs and their options; the parsed values go to Result.
struct Parser {
  CLI::App App{Description, "quenmire-cli"};
  CLI::App* Verbs[5] = {};
  CLI::Option* Help = nullptr;
  CLI::Option* Version = nullptr;
  CLI::Option* KeyFile = nullptr;
  CLI::Option* NewKeyFile = nullptr;
  CLI::Option* Output = nullptr;
  CLI::Option* Recursive = nullptr;
  std::string KeyFileName, NewKeyFileName, OutputName;
  bool HelpAsked = false, VersionAsked = false;

  explicit Parser(CliArguments& Result) {
    App.set_help_flag();
    App.footer(Footer);
    App.require_subcommand(0, 1);
    Help = App.add_flag("-h,--help", HelpAsked, "show this text (after a command: that command's)");
    Version = App.add_flag("--version", VersionAsked, "show the version");
    const struct {
      const char* Name;
      const char* Text;
    } VerbTexts[] = {
        {"encrypt", "encrypt each FILE into FILE.qnm (\"-\": standard input to output)"},
        {"decrypt", "decrypt each FILE.qnm into FILE (\"-\": standard input to output)"},
        {"cat", "decrypt each FILE.qnm to standard output, writing nothing to disk"},
        {"rekey", "give each FILE.qnm a new key, under the same name"},
        {"keygen", "write a random key of 32 characters to standard output (-o: to a file)"}};
    for (int Index = 0; Index < 5; ++Index) {
      CLI::App* Verb = App.add_subcommand(VerbTexts[Index].Name, VerbTexts[Index].Text);
      Verb->fallthrough();
      Verb->set_help_flag();
      // keygen takes none: CheckCombination says so in words.
      CLI::Option* Files = Verb->add_option("FILE", Result.Files, "the files (folders with -r)");
      if (Index < 4) {
        Files->required();
      } else {
        Files->group("");  // hidden from keygen's help
      }
      Verbs[Index] = Verb;
    }
    KeyFile = App.add_option("--key-file", KeyFileName,
                             "read the key from FILE (its text as UTF-8, one trailing newline "
                             "removed); \"-\" reads standard input")
                  ->type_name("FILE");
    NewKeyFile = App.add_option("--new-key-file", NewKeyFileName,
                                "rekey: read the new key from FILE, as --key-file")
                     ->type_name("FILE");
    Output = App.add_option("-o,--output", OutputName,
                            "keygen: create FILE (mode 0600, not an existing one) and write "
                            "the key in it, for --key-file FILE")
                 ->type_name("FILE");
    App.add_option("-j,--jobs", Result.Jobs, "use N worker threads, 1 to 4096 (default: all cores)")
        ->type_name("N")
        ->check(CLI::Range(1u, MaxJobs).description(""));
    Recursive = App.add_flag("-r,--recursive", Result.Recursive,
                             "encrypt, decrypt, rekey: every file under each folder given");
    App.add_flag("-q,--quiet", Result.Quiet, "no progress and no names, only errors");
    // Each option once: a second one is more likely a mistake than a wish.
    for (CLI::Option* Option : App.get_options()) {
      Option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    }
  }
};

bool IsVerb(const std::string& Argument) {
  return Argument == "encrypt" || Argument == "decrypt" || Argument == "cat" ||
         Argument == "rekey" || Argument == "keygen";
}

// An argument that may hold a key after its "=" is shown only up to it.
std::string Shown(const std::string& Argument) {
  return Argument.substr(0, Argument.find('='));
}

// CLI11's text of a refusal with the value of every "--name=value" and every
// word that is no option taken out: any of them could be a key. Arguments are
// the user's; Seen what CLI11 was given (names replaced, see SplitOffNames).
std::string SafeText(const CLI::ParseError& Error, const std::vector<std::string>& Arguments,
                     const std::vector<std::string>& Seen) {
  if (dynamic_cast<const CLI::ExtrasError*>(&Error) != nullptr) {
    for (const std::string& Argument : Arguments) {
      if (Argument.size() > 1 && Argument.front() == '-' && Argument != "--") {
        return "unknown option " + Shown(Argument);
      }
    }
    return "unknown command: the first word must be encrypt, decrypt, cat, rekey or keygen";
  }
  if (dynamic_cast<const CLI::ValidationError*>(&Error) != nullptr ||
      dynamic_cast<const CLI::ConversionError*>(&Error) != nullptr) {
    return "-j/--jobs needs a whole number of threads from 1 to " + std::to_string(MaxJobs);
  }
  std::string Text = Error.what();
  if (dynamic_cast<const CLI::RequiredError*>(&Error) != nullptr &&
      Text.find("FILE") != std::string::npos) {
    return "no file given";
  }
  // Only what CLI11 saw can be in its text.
  for (const std::string& Argument : Seen) {
    const std::string::size_type Equals = Argument.find('=');
    if (Equals == std::string::npos || Equals + 1 == Argument.size()) continue;
    const std::string Value = Argument.substr(Equals + 1);
    if (Value == NamePlaceholder) continue;
    // The search goes on after each "…": a value can be one of its bytes.
    const std::string Hidden = "…";
    for (std::string::size_type At = Text.find(Value); At != std::string::npos;
         At = Text.find(Value, At + Hidden.size())) {
      Text.replace(At, Value.size(), Hidden);
    }
  }
  return Text;
}

// The checks that CLI11 cannot express: which options go with which verb,
// and where "-" may stand.
std::optional<std::string> CheckCombination(const CliArguments& Result) {
  const bool Filter =
      std::find(Result.Files.begin(), Result.Files.end(), "-") != Result.Files.end();
  if (Result.KeyFile && Result.KeyFile->empty()) return "--key-file needs a file name";
  if (Result.NewKeyFile && Result.NewKeyFile->empty()) return "--new-key-file needs a file name";
  if (Result.NewKeyFile && Result.Action != CliAction::Rekey) {
    return "--new-key-file goes only with rekey";
  }
  if (Result.Output && Result.Output->empty()) return "-o/--output needs a file name";
  if (Result.Output && Result.Action != CliAction::Keygen) return "-o/--output goes only with keygen";
  if (Result.Action == CliAction::Keygen) {
    if (!Result.Files.empty()) return "keygen takes no file: -o FILE writes the key to FILE";
    if (Result.KeyFile) return "keygen reads no key: --key-file does not go with it";
    if (Result.Recursive) return "-r/--recursive does not go with keygen";
    return std::nullopt;
  }
  if (Result.Recursive && Result.Action == CliAction::Cat)
    return "-r/--recursive does not go with cat";
  if (Filter) {
    if (Result.Action == CliAction::Rekey) return "rekey takes files, not \"-\"";
    if (Result.Files.size() != 1) return "\"-\" must be the only file";
    if (Result.Recursive) return "-r/--recursive does not go with \"-\"";
    if (Result.KeyFile == "-") {
      return "standard input holds the data: give the key with --key-file FILE or on the terminal";
    }
  }
  if (Result.KeyFile == "-" && Result.NewKeyFile == "-") {
    return "--key-file and --new-key-file cannot both read standard input";
  }
  return std::nullopt;
}

// The first argument that looks like an option but names none of ours (a
// short one must be a group of -h, -r, -q, perhaps ending in -j and its
// number), if any. CLI11 would take some of them ("-- x") for files.
std::optional<std::string> UnknownOption(const std::vector<std::string>& Arguments) {
  static const std::vector<std::string> Long = {"--help",     "--version",   "--key-file",
                                                "--new-key-file", "--jobs", "--recursive",
                                                "--quiet",    "--output"};
  static const std::vector<std::string> TakesValue = {"--key-file", "--new-key-file", "--jobs",
                                                      "-j",         "--output",       "-o"};
  for (std::size_t Index = 0; Index < Arguments.size(); ++Index) {
    const std::string& Argument = Arguments[Index];
    if (Argument == "--") return std::nullopt;
    if (Argument.size() < 2 || Argument.front() != '-') continue;
    if (Argument.starts_with("--")) {
      if (std::find(Long.begin(), Long.end(), Shown(Argument)) == Long.end()) return Argument;
    } else if (Argument != "-o") {
      const std::string Group = Argument.substr(1, Argument.find('j') - 1);
      if (Group.find_first_not_of("hrq") != std::string::npos) return Argument;
    }
    const bool Value =
        std::find(TakesValue.begin(), TakesValue.end(), Argument) != TakesValue.end();
    if (Value) ++Index;
  }
  return std::nullopt;
}

// Refusals that CLI11 would not make: an unknown option it would take for a
// file, and a flag with a value (CLI11 takes "--quiet=false").
std::optional<std::string> CheckBeforeParsing(const std::vector<std::string>& Arguments) {
  // CLI11 ends the options at "--" only after the command word.
  for (const std::string& Argument : Arguments) {
    if (IsVerb(Argument)) break;
    if (Argument == "--") return std::string("\"--\" must come after the command word");
  }
  if (auto Unknown = UnknownOption(Arguments)) return "unknown option " + Shown(*Unknown);
  for (const std::string& Argument : Arguments) {
    if (Argument == "--") return std::nullopt;
    const std::string Name = Shown(Argument);
    if (Name.size() == Argument.size()) continue;
    // CLI11 would take the next argument instead.
    if (Name.starts_with("--") && Name.size() + 1 == Argument.size()) {
      return Name + " needs a value";
    }
    for (const char* Flag : {"--help", "--version", "--recursive", "--quiet", "-h", "-r", "-q"}) {
      if (Name == Flag) return Name + " takes no value";
    }
  }
  return std::nullopt;
}

// The arguments with every name taken out: CLI11 rewrites some of what it
// reads ("[a,b]" becomes two values), so it gets only the options, their
// numbers and the command word, and a placeholder wherever a file or key file
// name stands. The names are kept here as they were given, in their order.
struct SplitArguments {
  std::vector<std::string> ForParser;
  std::vector<std::string> Files;  // every argument standing where a file stands
  std::vector<std::string> KeyFiles, NewKeyFiles, Outputs;
};

// Splits Arguments, which CheckBeforeParsing accepted (every argument that
// starts with "-" before "--" is one of our options, and "--" comes after
// the command word). Refuses a thread count that is not a plain number.
std::variant<SplitArguments, std::string> SplitOffNames(const std::vector<std::string>& Arguments) {
  SplitArguments Split;
  bool Verb = false, OptionsEnded = false;
  for (std::size_t Index = 0; Index < Arguments.size(); ++Index) {
    const std::string& Argument = Arguments[Index];
    const bool HasNext = Index + 1 < Arguments.size();
    if (OptionsEnded || Argument.size() < 2 || Argument.front() != '-') {
      if (!OptionsEnded && !Verb && IsVerb(Argument)) {
        Verb = true;
        Split.ForParser.push_back(Argument);
        continue;
      }
      // A command word after the first is left for CLI11 to judge; it takes
      // nothing apart in one.
      Split.Files.push_back(Argument);
      Split.ForParser.push_back(!OptionsEnded && IsVerb(Argument) ? Argument : NamePlaceholder);
      continue;
    }
    if (Argument == "--") {
      OptionsEnded = true;
      Split.ForParser.push_back(Argument);
      continue;
    }
    const std::string Name = Shown(Argument);
    if (Name == "--key-file" || Name == "--new-key-file" || Name == "--output" || Argument == "-o") {
      std::vector<std::string>& Names = Name == "--key-file"       ? Split.KeyFiles
                                        : Name == "--new-key-file" ? Split.NewKeyFiles
                                                                   : Split.Outputs;
      if (Name.size() < Argument.size()) {
        Names.push_back(Argument.substr(Name.size() + 1));
        Split.ForParser.push_back(Name + "=" + NamePlaceholder);
      } else {
        Split.ForParser.push_back(Argument);
        // CLI11 takes the next argument as the value, whatever it is.
        if (HasNext) {
          Names.push_back(Arguments[++Index]);
          Split.ForParser.push_back(NamePlaceholder);
        }
      }
      continue;
    }
    Split.ForParser.push_back(Argument);
    // The thread count: "--jobs=N", "--jobs N", "-jN", "-j N" (after flags).
    std::optional<std::string> Count;
    if (Name == "--jobs") {
      if (Name.size() < Argument.size()) {
        Count = Argument.substr(Name.size() + 1);
      } else if (HasNext) {
        Count = Arguments[++Index];
        Split.ForParser.push_back(*Count);
      }
    } else if (!Argument.starts_with("--") && Argument.find('j') != std::string::npos) {
      Count = Argument.substr(Argument.find('j') + 1);
      if (Count->empty()) {
        Count.reset();
        if (HasNext) {
          Count = Arguments[++Index];
          Split.ForParser.push_back(*Count);
        }
      }
    }
    if (Count && (Count->empty() || Count->find_first_not_of("0123456789") != std::string::npos)) {
      return "-j/--jobs needs a whole number of threads from 1 to " + std::to_string(MaxJobs);
    }
  }
  return Split;
}

}  // namespace

std::variant<CliArguments, std::string> ParseArguments(const std::vector<std::string>& Arguments) {
  if (auto Refusal = CheckBeforeParsing(Arguments)) return *Refusal;
  auto Splitting = SplitOffNames(Arguments);
  if (auto* Refusal = std::get_if<std::string>(&Splitting)) return *Refusal;
  const SplitArguments& Split = std::get<SplitArguments>(Splitting);
  CliArguments Result;
  Parser Parsed(Result);
  // CLI11 takes the arguments last first.
  std::vector<std::string> Reversed(Split.ForParser.rbegin(), Split.ForParser.rend());
  try {
    Parsed.App.parse(Reversed);
  } catch (const CLI::ParseError& Error) {
    // A request for help or the version wins over what is missing (the
    // files of "encrypt --help"), not over a wrong value or argument.
    const bool Unknown = dynamic_cast<const CLI::RequiredError*>(&Error) == nullptr;
    if (!Unknown && std::find(Arguments.begin(), Arguments.end(), "--version") != Arguments.end() &&
        std::find(Arguments.begin(), Arguments.end(), "--") == Arguments.end()) {
      Result = CliArguments{};
      Result.Action = CliAction::Version;
      return Result;
    }
    if (!Unknown && std::any_of(Arguments.begin(), Arguments.end(),
                                [](const std::string& A) { return A == "-h" || A == "--help"; })) {
      Result = CliArguments{};
      Result.HelpText = Parsed.App.help();
      return Result;
    }
    return SafeText(Error, Arguments, Split.ForParser);
  }
  CLI::App* Chosen = nullptr;
  for (int Index = 0; Index < 5; ++Index) {
    if (Parsed.Verbs[Index]->parsed()) Chosen = Parsed.Verbs[Index];
  }
  // Help and the version carry nothing else: what CLI11 read of the files
  // and key files is placeholders.
  if (Parsed.Help->count() > 0) {
    CliArguments Help;
    Help.HelpText = Chosen != nullptr ? Chosen->help() : Parsed.App.help();
    return Help;
  }
  if (Parsed.Version->count() > 0) {
    CliArguments Version;
    Version.Action = CliAction::Version;
    return Version;
  }
  // CLI11 saw a placeholder for each name: the names are the ones kept aside.
  if (Result.Files.size() != Split.Files.size()) {
    return std::string("the files could not be told from the options: put \"--\" before them");
  }
  Result.Files = Split.Files;
  if (Parsed.KeyFile->count() > 0 && !Split.KeyFiles.empty()) Result.KeyFile = Split.KeyFiles.front();
  if (Parsed.NewKeyFile->count() > 0 && !Split.NewKeyFiles.empty()) {
    Result.NewKeyFile = Split.NewKeyFiles.front();
  }
  if (Parsed.Output->count() > 0 && !Split.Outputs.empty()) Result.Output = Split.Outputs.front();
  if (Chosen == nullptr) {
    return std::string("no command given (encrypt, decrypt, cat, rekey or keygen)");
  }
  const CliAction Actions[5] = {CliAction::Encrypt, CliAction::Decrypt, CliAction::Cat,
                                CliAction::Rekey, CliAction::Keygen};
  for (int Index = 0; Index < 5; ++Index) {
    if (Parsed.Verbs[Index] == Chosen) Result.Action = Actions[Index];
  }
  if (auto Refusal = CheckCombination(Result)) return *Refusal;
  return Result;
}

}  // namespace quenmire
