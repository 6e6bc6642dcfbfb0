// The window's start-up argument on any argument list: StartupArgument joins
// the arguments after the program's name with single blanks, WithoutQuotes
// removes every double quote and keeps everything else, and IsBlank holds
// exactly for a text of blanks only; all against implementations written
// here.
//
// The start-up argument is either bytes taken straight from main's argument
// list (QByteArray) or Qt's argument list (QStringList, each argument decoded
// as UTF-8); the target checks whichever of the two the program has.
//
// Input: the argument list, program name first, separated by NUL bytes.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <concepts>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzCheck.h"
#include "ui/StartupArgument.h"

namespace {

std::vector<std::string> SplitAtNul(const std::string& Bytes) {
  std::vector<std::string> Result(1);
  for (const char Character : Bytes) {
    if (Character == '\0') {
      Result.emplace_back();
    } else {
      Result.back().push_back(Character);
    }
  }
  return Result;
}

// The expectation for a list of texts of characters C (char or QChar).
template <class Text>
Text Joined(const std::vector<Text>& Arguments) {
  Text Result;
  for (std::size_t Index = 1; Index < Arguments.size(); ++Index) {
    if (Index > 1) Result += Text(1, ' ');
    Result += Arguments[Index];
  }
  return Result;
}

template <class Text>
Text QuotesRemoved(const Text& Joined) {
  Text Result;
  for (const auto Character : Joined) {
    if (Character != '"') Result += Character;
  }
  return Result;
}

template <class Text>
bool AllBlanks(const Text& Joined) {
  for (const auto Character : Joined) {
    if (Character != ' ') return false;
  }
  return true;
}

// Value, as an expression whose type depends on D: a call with it is looked
// up only when the template is used, so the branch for the interface the
// program does not have is never compiled.
template <class D, class T>
const T& Dependent(const T& Value) {
  return Value;
}

// The start-up argument as bytes from main's argument list.
template <class Pointers>
concept TakesArgv = requires(int Count, Pointers Arguments) {
  { StartupArgument(Count, Arguments) } -> std::same_as<QByteArray>;
};

template <class Pointers>
void Check(const std::vector<std::string>& Arguments) {
  if constexpr (TakesArgv<Pointers>) {
    std::vector<const char*> Argv;
    for (const std::string& Argument : Arguments) Argv.push_back(Argument.c_str());
    Argv.push_back(nullptr);
    const auto Argument =
        StartupArgument(static_cast<int>(Arguments.size()), Pointers(Argv.data()));
    const std::string Expected = Joined(Arguments);
    const std::string Got(Argument.constData(), static_cast<std::size_t>(Argument.size()));
    FUZZ_CHECK(Got == Expected, "the arguments joined by single blanks");
    const auto Unquoted = WithoutQuotes(Argument);
    FUZZ_CHECK(std::string(Unquoted.constData(), static_cast<std::size_t>(Unquoted.size())) ==
                   QuotesRemoved(Expected),
               "every double quote removed, nothing else");
    FUZZ_CHECK(IsBlank(Argument) == AllBlanks(Expected), "blank exactly when only blanks");
  } else {
    QStringList List;
    std::vector<QString> Texts;
    for (const std::string& Argument : Arguments) {
      Texts.push_back(QString::fromUtf8(Argument.data(), static_cast<qsizetype>(Argument.size())));
      List.append(Texts.back());
    }
    const auto Argument = StartupArgument(Dependent<Pointers>(List));
    const QString Expected = Joined(Texts);
    FUZZ_CHECK(Argument == Expected, "the arguments joined by single blanks");
    FUZZ_CHECK(WithoutQuotes(Argument) == QuotesRemoved(Expected),
               "every double quote removed, nothing else");
    FUZZ_CHECK(IsBlank(Argument) == AllBlanks(Expected), "blank exactly when only blanks");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  Check<const char* const*>(SplitAtNul(std::string(reinterpret_cast<const char*>(Data), Size)));
  return 0;
}
