// ParseArguments of the command-line program on any argument list: what it
// accepts comes from the arguments given, the key file names verbatim; it
// never takes a key and refuses options it cannot know; "-" as a file stands
// alone and never shares standard input with a key; a refusal never repeats
// what followed a "=".
//
// Input: the arguments, separated by NUL bytes (an argument never holds one).

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/CliArguments.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using quenmire::CliAction;
using quenmire::CliArguments;

std::vector<std::string> SplitAtNul(const std::string& Bytes) {
  std::vector<std::string> Result(1);
  for (const char Character : Bytes) {
    if (Character == '\0') {
      Result.emplace_back();
    } else {
      Result.back().push_back(Character);
    }
  }
  if (Bytes.empty()) Result.clear();
  return Result;
}

bool Contains(const std::vector<std::string>& List, const std::string& Item) {
  return std::find(List.begin(), List.end(), Item) != List.end();
}

// Part is List with some elements left out, in the same order.
bool IsSubsequence(const std::vector<std::string>& Part, const std::vector<std::string>& List) {
  std::size_t Next = 0;
  for (const std::string& Item : List) {
    if (Next < Part.size() && Part[Next] == Item) ++Next;
  }
  return Next == Part.size();
}

std::string NameOf(const std::string& Option) {
  return Option.substr(0, Option.find('='));
}

// Arguments that must be refused wherever they stand as options: a key on the
// command line, and options whose names hold a character no option name has.
// Any option may take the argument after it as its value, so an argument right
// after one that starts with "-" is left alone, and so is every argument of a
// list with "--" in it (it may end the options).
bool MustBeRefused(const std::vector<std::string>& Arguments) {
  if (Contains(Arguments, "--")) return false;
  for (std::size_t Index = 0; Index < Arguments.size(); ++Index) {
    const std::string& Argument = Arguments[Index];
    if (Argument.size() < 2 || Argument.front() != '-') continue;
    if (Index > 0 && Arguments[Index - 1].starts_with("-")) continue;
    const std::string Name = NameOf(Argument);
    if (Name == "--key" || Name == "--password" || Name == "-k" || Name == "-p") return true;
    const bool Unknowable = std::any_of(Name.begin(), Name.end(), [](char Character) {
      return !((Character >= 'a' && Character <= 'z') || (Character >= '0' && Character <= '9') ||
               Character == '-');
    });
    if (Unknowable) return true;
  }
  return false;
}

// A key file's name comes verbatim from its option, as "--name=FILE" or
// "--name FILE".
void CheckFileOption(const std::string& Name, const std::optional<std::string>& File,
                     const std::vector<std::string>& Arguments) {
  if (!File) return;
  bool Given = Contains(Arguments, Name + "=" + *File);
  for (std::size_t Index = 0; Index + 1 < Arguments.size(); ++Index) {
    Given = Given || (Arguments[Index] == Name && Arguments[Index + 1] == *File);
  }
  FUZZ_CHECK(Given, "a key file name is taken verbatim from its option");
  FUZZ_CHECK(!File->empty(), "a key file has a name");
}

void CheckAccepted(const CliArguments& Result, const std::vector<std::string>& Arguments) {
  FUZZ_CHECK(IsSubsequence(Result.Files, Arguments), "every file is an argument, in order");
  switch (Result.Action) {
    case CliAction::Encrypt:
    case CliAction::Decrypt:
    case CliAction::Cat:
    case CliAction::Rekey: {
      FUZZ_CHECK(!Result.Files.empty(), "a command names at least one file");
      const char* const Verbs[] = {"encrypt", "decrypt", "cat", "rekey"};
      FUZZ_CHECK(Contains(Arguments, Verbs[static_cast<int>(Result.Action)]),
                 "the command was given");
      if (Contains(Result.Files, "-")) {
        FUZZ_CHECK(Result.Files.size() == 1, "\"-\" is the only file");
        FUZZ_CHECK(Result.KeyFile != "-", "the data and the key never share standard input");
        FUZZ_CHECK(Result.Action != CliAction::Rekey && !Result.Recursive,
                   "\"-\" goes only with commands that can read it");
      }
      FUZZ_CHECK(!Result.NewKeyFile || Result.Action == CliAction::Rekey,
                 "a new key file only for rekey");
      FUZZ_CHECK(!(Result.KeyFile == "-" && Result.NewKeyFile == "-"),
                 "one key at most from standard input");
      FUZZ_CHECK(!Result.Output, "an output file only for keygen");
      break;
    }
    case CliAction::Keygen:
      FUZZ_CHECK(Contains(Arguments, "keygen"), "the command was given");
      FUZZ_CHECK(Result.Files.empty() && !Result.KeyFile && !Result.NewKeyFile,
                 "keygen takes no file and no key");
      break;
    case CliAction::Help:
      // "-h" alone or in a group of short flags ("-qh").
      FUZZ_CHECK(Contains(Arguments, "--help") ||
                     std::any_of(Arguments.begin(), Arguments.end(),
                                 [](const std::string& Argument) {
                                   return Argument.size() > 1 && Argument[0] == '-' &&
                                          Argument[1] != '-' &&
                                          Argument.find('h') != std::string::npos;
                                 }),
                 "help was asked for");
      FUZZ_CHECK(!Result.HelpText.empty(), "help has a text");
      break;
    case CliAction::Version:
      FUZZ_CHECK(Contains(Arguments, "--version"), "the version was asked for");
      break;
  }
  CheckFileOption("--key-file", Result.KeyFile, Arguments);
  CheckFileOption("--new-key-file", Result.NewKeyFile, Arguments);
  if (Result.Output) {
    bool Given = Contains(Arguments, "--output=" + *Result.Output);
    for (std::size_t Index = 0; Index + 1 < Arguments.size(); ++Index) {
      Given = Given || ((Arguments[Index] == "-o" || Arguments[Index] == "--output") &&
                        Arguments[Index + 1] == *Result.Output);
    }
    FUZZ_CHECK(Given, "the output file name is taken verbatim from its option");
    FUZZ_CHECK(!Result.Output->empty(), "the output file has a name");
  }
}

void CheckRefused(const std::string& Message, const std::vector<std::string>& Arguments) {
  FUZZ_CHECK(!Message.empty(), "a refusal says why");
  for (const std::string& Argument : Arguments) {
    const std::size_t Equals = Argument.find('=');
    if (Equals == std::string::npos || Equals + 1 == Argument.size()) continue;
    FUZZ_CHECK(Message.find(Argument.substr(Equals)) == std::string::npos,
               "a refusal never repeats what followed a \"=\"");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::vector<std::string> Arguments =
      SplitAtNul(std::string(reinterpret_cast<const char*>(Data), Size));
  const auto Parsed = quenmire::ParseArguments(Arguments);
  if (const auto* Result = std::get_if<CliArguments>(&Parsed)) {
    FUZZ_CHECK(!MustBeRefused(Arguments), "a key or an unknown option is refused");
    CheckAccepted(*Result, Arguments);
  } else {
    CheckRefused(std::get<std::string>(Parsed), Arguments);
  }
  return 0;
}
