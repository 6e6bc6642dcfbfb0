#include "cli/CliArguments.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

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

// The options, each once: the parser, the checks made before it and the
// help text are all made from this table. Rows are in the help's order.
enum class Takes { Nothing, Name, Number };  // Name: a file name, kept from CLI11
enum OptionId { Help, Version, KeyFile, NewKeyFile, Output, Jobs, Recursive, Quiet, OptionCount };

struct OptionRow {
  OptionId Id;
  const char* Long;
  char Short;  // 0: none
  Takes Value;
  const char* ValueName;  // in the help, for an option that takes a value
  const char* Text;
};

constexpr OptionRow Options[] = {
    {Help, "--help", 'h', Takes::Nothing, "", "show this text (after a command: that command's)"},
    {Version, "--version", 0, Takes::Nothing, "", "show the version"},
    {KeyFile, "--key-file", 0, Takes::Name, "FILE",
     "read the key from FILE (its text as UTF-8, one trailing newline removed); \"-\" reads "
     "standard input"},
    {NewKeyFile, "--new-key-file", 0, Takes::Name, "FILE",
     "rekey: read the new key from FILE, as --key-file"},
    {Output, "--output", 'o', Takes::Name, "FILE",
     "keygen: create FILE (mode 0600, not an existing one) and write the key in it, for "
     "--key-file FILE"},
    {Jobs, "--jobs", 'j', Takes::Number, "N",
     "use N worker threads, 1 to 4096 (default: all cores)"},
    {Recursive, "--recursive", 'r', Takes::Nothing, "",
     "encrypt, decrypt, rekey: every file under each folder given"},
    {Quiet, "--quiet", 'q', Takes::Nothing, "", "no progress and no names, only errors"},
};
static_assert(std::size(Options) == OptionCount);

const OptionRow& Row(OptionId Id) {
  return Options[Id];
}

// "-x" for an option's short name.
std::string ShortName(const OptionRow& Option) {
  return Option.Short != 0 ? std::string{'-', Option.Short} : std::string();
}

// An option as the messages name it: "-j/--jobs", "--key-file".
std::string Called(OptionId Id) {
  const OptionRow& Option = Row(Id);
  return Option.Short != 0 ? ShortName(Option) + "/" + Option.Long : std::string(Option.Long);
}

std::string JobsRefusal() {
  return Called(Jobs) + " needs a whole number of threads from 1 to " + std::to_string(MaxJobs);
}

// The commands, each once, in the help's order.
struct VerbRow {
  const char* Name;
  CliAction Action;
  bool TakesFiles;  // keygen takes none: CheckCombination says so in words
  const char* Text;
};

constexpr VerbRow Verbs[] = {
    {"encrypt", CliAction::Encrypt, true,
     "encrypt each FILE into FILE.qnm (\"-\": standard input to output)"},
    {"decrypt", CliAction::Decrypt, true,
     "decrypt each FILE.qnm into FILE (\"-\": standard input to output)"},
    {"cat", CliAction::Cat, true,
     "decrypt each FILE.qnm to standard output, writing nothing to disk"},
    {"rekey", CliAction::Rekey, true, "give each FILE.qnm a new key, under the same name"},
    {"keygen", CliAction::Keygen, false,
     "write a random key of 32 characters to standard output (-o: to a file)"},
};

// "encrypt, decrypt, cat, rekey or keygen".
std::string VerbList() {
  std::string List;
  for (std::size_t Index = 0; Index < std::size(Verbs); ++Index) {
    if (Index > 0) List += Index + 1 == std::size(Verbs) ? " or " : ", ";
    List += Verbs[Index].Name;
  }
  return List;
}

// The parser made from the tables; the parsed values stay here until
// ParseArguments takes them.
struct Parser {
  CLI::App App{Description, "quenmire-cli"};
  CLI::App* VerbApps[std::size(Verbs)] = {};
  CLI::Option* Added[OptionCount] = {};
  bool Flags[OptionCount] = {};
  std::string Names[OptionCount];
  unsigned Number = 0;
  std::vector<std::string> Files;

  Parser() {
    App.set_help_flag();
    App.footer(Footer);
    App.require_subcommand(0, 1);
    // CLI11 lists the commands apart from the options, whatever the order.
    for (std::size_t Index = 0; Index < std::size(Verbs); ++Index) {
      CLI::App* Verb = App.add_subcommand(Verbs[Index].Name, Verbs[Index].Text);
      Verb->fallthrough();
      Verb->set_help_flag();
      CLI::Option* FileNames = Verb->add_option("FILE", Files, "the files (folders with -r)");
      if (Verbs[Index].TakesFiles) {
        FileNames->required();
      } else {
        FileNames->group("");  // hidden from its help
      }
      VerbApps[Index] = Verb;
    }
    for (const OptionRow& Option : Options) {
      const std::string Spelling =
          Option.Short != 0 ? ShortName(Option) + "," + Option.Long : std::string(Option.Long);
      switch (Option.Value) {
        case Takes::Nothing:
          Added[Option.Id] = App.add_flag(Spelling, Flags[Option.Id], Option.Text);
          break;
        case Takes::Name:
          Added[Option.Id] =
              App.add_option(Spelling, Names[Option.Id], Option.Text)->type_name(Option.ValueName);
          break;
        case Takes::Number:
          Added[Option.Id] = App.add_option(Spelling, Number, Option.Text)
                                 ->type_name(Option.ValueName)
                                 ->check(CLI::Range(1u, MaxJobs).description(""));
          break;
      }
      // Each option once: a second one is more likely a mistake than a wish.
      Added[Option.Id]->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    }
  }

  bool Given(OptionId Id) const { return Added[Id]->count() > 0; }
};

bool IsVerb(const std::string& Argument) {
  return std::any_of(std::begin(Verbs), std::end(Verbs),
                     [&Argument](const VerbRow& Verb) { return Argument == Verb.Name; });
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
    return "unknown command: the first word must be " + VerbList();
  }
  if (dynamic_cast<const CLI::ValidationError*>(&Error) != nullptr ||
      dynamic_cast<const CLI::ConversionError*>(&Error) != nullptr) {
    return JobsRefusal();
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
  if (Result.KeyFile && Result.KeyFile->empty()) return Called(KeyFile) + " needs a file name";
  if (Result.NewKeyFile && Result.NewKeyFile->empty()) {
    return Called(NewKeyFile) + " needs a file name";
  }
  if (Result.NewKeyFile && Result.Action != CliAction::Rekey) {
    return Called(NewKeyFile) + " goes only with rekey";
  }
  if (Result.Output && Result.Output->empty()) return Called(Output) + " needs a file name";
  if (Result.Output && Result.Action != CliAction::Keygen) {
    return Called(Output) + " goes only with keygen";
  }
  if (Result.Action == CliAction::Keygen) {
    if (!Result.Files.empty()) return "keygen takes no file: -o FILE writes the key to FILE";
    if (Result.KeyFile) return "keygen reads no key: " + Called(KeyFile) + " does not go with it";
    if (Result.Recursive) return Called(Recursive) + " does not go with keygen";
    return std::nullopt;
  }
  if (Result.Recursive && Result.Action == CliAction::Cat) {
    return Called(Recursive) + " does not go with cat";
  }
  if (Filter) {
    if (Result.Action == CliAction::Rekey) return "rekey takes files, not \"-\"";
    if (Result.Files.size() != 1) return "\"-\" must be the only file";
    if (Result.Recursive) return Called(Recursive) + " does not go with \"-\"";
    if (Result.KeyFile == "-") {
      return "standard input holds the data: give the key with --key-file FILE or on the terminal";
    }
  }
  if (Result.KeyFile == "-" && Result.NewKeyFile == "-") {
    return Called(KeyFile) + " and " + Called(NewKeyFile) + " cannot both read standard input";
  }
  return std::nullopt;
}

// The row of the option Name names ("--jobs", "-j"), if any.
const OptionRow* Named(const std::string& Name) {
  for (const OptionRow& Option : Options) {
    if (Name == Option.Long || (Option.Short != 0 && Name == ShortName(Option))) return &Option;
  }
  return nullptr;
}

// The short name of the option that takes a number (it may end a group of
// short flags: "-rqj4").
char NumberShort() {
  for (const OptionRow& Option : Options) {
    if (Option.Value == Takes::Number) return Option.Short;
  }
  return 0;
}

// The first argument that looks like an option but names none of ours (a
// short one must be a group of short flags, perhaps ending in the short
// option that takes a number, and its number), if any. CLI11 would take some
// of them ("-- x") for files.
std::optional<std::string> UnknownOption(const std::vector<std::string>& Arguments) {
  std::string FlagShorts;
  for (const OptionRow& Option : Options) {
    if (Option.Value == Takes::Nothing && Option.Short != 0) FlagShorts += Option.Short;
  }
  for (std::size_t Index = 0; Index < Arguments.size(); ++Index) {
    const std::string& Argument = Arguments[Index];
    if (Argument == "--") return std::nullopt;
    if (Argument.size() < 2 || Argument.front() != '-') continue;
    const OptionRow* Option = Named(Argument);
    if (Argument.starts_with("--")) {
      if (Named(Shown(Argument)) == nullptr) return Argument;
    } else if (Option == nullptr || Option->Value != Takes::Name) {
      const std::string Group = Argument.substr(1, Argument.find(NumberShort()) - 1);
      if (Group.find_first_not_of(FlagShorts) != std::string::npos) return Argument;
    }
    if (Option != nullptr && Option->Value != Takes::Nothing) ++Index;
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
    if (const OptionRow* Option = Named(Name);
        Option != nullptr && Option->Value == Takes::Nothing) {
      return Name + " takes no value";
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
  std::vector<std::string> Files;               // every argument standing where a file stands
  std::vector<std::string> Names[OptionCount];  // of each option that takes a name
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
    // An option that takes a name: "--key-file=NAME", "--key-file NAME", "-o NAME".
    const OptionRow* Option = Named(Name.starts_with("--") ? Name : Argument);
    if (Option != nullptr && Option->Value == Takes::Name) {
      std::vector<std::string>& Names = Split.Names[Option->Id];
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
    if (Name == Row(Jobs).Long) {
      if (Name.size() < Argument.size()) {
        Count = Argument.substr(Name.size() + 1);
      } else if (HasNext) {
        Count = Arguments[++Index];
        Split.ForParser.push_back(*Count);
      }
    } else if (!Argument.starts_with("--") && Argument.find(NumberShort()) != std::string::npos) {
      Count = Argument.substr(Argument.find(NumberShort()) + 1);
      if (Count->empty()) {
        Count.reset();
        if (HasNext) {
          Count = Arguments[++Index];
          Split.ForParser.push_back(*Count);
        }
      }
    }
    if (Count && (Count->empty() || Count->find_first_not_of("0123456789") != std::string::npos)) {
      return JobsRefusal();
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
  Parser Parsed;
  // CLI11 takes the arguments last first.
  std::vector<std::string> Reversed(Split.ForParser.rbegin(), Split.ForParser.rend());
  try {
    Parsed.App.parse(Reversed);
  } catch (const CLI::ParseError& Error) {
    // A request for help or the version wins over what is missing (the
    // files of "encrypt --help"), not over a wrong value or argument.
    const bool Unknown = dynamic_cast<const CLI::RequiredError*>(&Error) == nullptr;
    if (!Unknown &&
        std::find(Arguments.begin(), Arguments.end(), Row(Version).Long) != Arguments.end() &&
        std::find(Arguments.begin(), Arguments.end(), "--") == Arguments.end()) {
      CliArguments Asked;
      Asked.Action = CliAction::Version;
      return Asked;
    }
    if (!Unknown && std::any_of(Arguments.begin(), Arguments.end(), [](const std::string& A) {
          const OptionRow* Option = Named(A);
          return Option != nullptr && Option->Id == Help;
        })) {
      CliArguments Asked;
      Asked.HelpText = Parsed.App.help();
      return Asked;
    }
    return SafeText(Error, Arguments, Split.ForParser);
  }
  std::optional<std::size_t> Chosen;
  for (std::size_t Index = 0; Index < std::size(Verbs); ++Index) {
    if (Parsed.VerbApps[Index]->parsed()) Chosen = Index;
  }
  // Help and the version carry nothing else: what CLI11 read of the files
  // and key files is placeholders.
  if (Parsed.Given(Help)) {
    CliArguments Asked;
    Asked.HelpText = Chosen ? Parsed.VerbApps[*Chosen]->help() : Parsed.App.help();
    return Asked;
  }
  if (Parsed.Given(Version)) {
    CliArguments Asked;
    Asked.Action = CliAction::Version;
    return Asked;
  }
  // CLI11 saw a placeholder for each name: the names are the ones kept aside.
  if (Parsed.Files.size() != Split.Files.size()) {
    return std::string("the files could not be told from the options: put \"--\" before them");
  }
  CliArguments Result;
  Result.Files = Split.Files;
  Result.Jobs = Parsed.Number;
  Result.Recursive = Parsed.Flags[Recursive];
  Result.Quiet = Parsed.Flags[Quiet];
  const auto NameOf = [&Parsed, &Split](OptionId Id) -> std::optional<std::string> {
    if (!Parsed.Given(Id) || Split.Names[Id].empty()) return std::nullopt;
    return Split.Names[Id].front();
  };
  Result.KeyFile = NameOf(KeyFile);
  Result.NewKeyFile = NameOf(NewKeyFile);
  Result.Output = NameOf(Output);
  if (!Chosen) return "no command given (" + VerbList() + ")";
  Result.Action = Verbs[*Chosen].Action;
  if (auto Refusal = CheckCombination(Result)) return *Refusal;
  return Result;
}

}  // namespace quenmire
