// ParseArguments on its own: arguments in, the parsed command or the text of
// the usage error out, one row per case.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/CliArguments.h"

namespace quenmire {
namespace {

// What a parsed command holds; Error is empty when one is expected.
struct Parsed {
  // The defaults of a command with no options. Each Accepted row names only the fields it expects
  // to differ, so every field it leaves out must match these: Action Help, no files, no key files,
  // no output, Jobs 0 when -j is not given, and both flags off.
  CliAction Action = CliAction::Help;
  std::vector<std::string> Files = {};
  // std::nullopt stands for an option that was not given. These are compared with EXPECT_EQ
  // against the parser's fields, so "--key-file=" style rows can tell an unset option from a set
  // one.
  std::optional<std::string> KeyFile = std::nullopt, NewKeyFile = std::nullopt,
                             Output = std::nullopt;
  unsigned Jobs = 0;
  bool Recursive = false, Quiet = false;
};

// One row of the table. Name becomes the gtest case name through the lambda that ends
// INSTANTIATE_TEST_SUITE_P, so it must be unique and made of letters, digits and underscores.
struct ArgumentCase {
  const char* Name;
  std::vector<std::string> Arguments;
  Parsed Want;
  // An empty Error picks the acceptance branch of the test, so a Refused row can never expect an
  // empty error text.
  std::string Error;  // the usage error, or empty
};

// gtest finds this printer by argument-dependent lookup, since it sits in the same namespace as
// ArgumentCase. A failing row then shows only its name, not its vectors.
void PrintTo(const ArgumentCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

// Error is set to "" so that the test compares every field of Want.
ArgumentCase Accepted(const char* Name, std::vector<std::string> Arguments, Parsed Want) {
  return {Name, std::move(Arguments), std::move(Want), ""};
}

// Want is value-initialized and never read, because the test returns right after comparing the
// error text.
ArgumentCase Refused(const char* Name, std::vector<std::string> Arguments, std::string Error) {
  return {Name, std::move(Arguments), {}, std::move(Error)};
}

// Empty fixture; it only binds ArgumentCase as the parameter of the TEST_P below.
class ParseArgumentsTable : public ::testing::TestWithParam<ArgumentCase> {};

// ParseArguments returns a variant holding either the parsed CliArguments or the usage error as a
// std::string.
TEST_P(ParseArgumentsTable, GivesTheCommandOrTheUsageError) {
  const ArgumentCase& Case = GetParam();
  const auto Result = ParseArguments(Case.Arguments);
  if (!Case.Error.empty()) {
    // ASSERT stops the case at once if parsing succeeded, so the std::get<std::string> below
    // cannot throw std::bad_variant_access.
    ASSERT_TRUE(std::holds_alternative<std::string>(Result)) << "accepted";
    EXPECT_EQ(std::get<std::string>(Result), Case.Error);
    return;
  }
  // The streamed message is evaluated only when the assertion fails, which is exactly when Result
  // holds the string, so this std::get prints the unexpected error instead of throwing.
  ASSERT_TRUE(std::holds_alternative<CliArguments>(Result)) << std::get<std::string>(Result);
  const CliArguments& Got = std::get<CliArguments>(Result);
  // Every field is checked, not only those the row set. A value that lands in the wrong field,
  // such as "-rqj4" setting Files, therefore fails the row.
  EXPECT_EQ(Got.Action, Case.Want.Action);
  EXPECT_EQ(Got.Files, Case.Want.Files);
  EXPECT_EQ(Got.KeyFile, Case.Want.KeyFile);
  EXPECT_EQ(Got.NewKeyFile, Case.Want.NewKeyFile);
  EXPECT_EQ(Got.Output, Case.Want.Output);
  EXPECT_EQ(Got.Jobs, Case.Want.Jobs);
  EXPECT_EQ(Got.Recursive, Case.Want.Recursive);
  EXPECT_EQ(Got.Quiet, Case.Want.Quiet);
}

// Zero, "4097" and "x" all give this one text. Its bounds are inclusive: the JobsAsNextArgument
// row accepts 4096.
const std::string Jobs = "-j/--jobs needs a whole number of threads from 1 to 4096";

// In "-rqj4", j takes the rest of the group as its value, while "-ofile" is refused whole.
// "--key-file=k=v" splits at the first '=' only. "--version" is chosen even when no file is given.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseArgumentsTable,
    ::testing::Values(
        // Accepted.
        Accepted("Encrypt", {"encrypt", "a", "b"},
                 {.Action = CliAction::Encrypt, .Files = {"a", "b"}}),
        Accepted("DecryptFilter", {"decrypt", "--key-file", "k", "-"},
                 {.Action = CliAction::Decrypt, .Files = {"-"}, .KeyFile = "k"}),
        Accepted("CatKeyFileWithEquals", {"cat", "--key-file=k=v", "x.qnm"},
                 {.Action = CliAction::Cat, .Files = {"x.qnm"}, .KeyFile = "k=v"}),
        Accepted("RekeyBothKeyFiles", {"rekey", "--key-file", "old", "--new-key-file=new", "x.qnm"},
                 {.Action = CliAction::Rekey,
                  .Files = {"x.qnm"},
                  .KeyFile = "old",
                  .NewKeyFile = "new"}),
        Accepted("KeygenToFile", {"keygen", "-o", "key"},
                 {.Action = CliAction::Keygen, .Output = "key"}),
        Accepted("FlagGroupEndingInJobs", {"encrypt", "-rqj4", "dir"},
                 {.Action = CliAction::Encrypt,
                  .Files = {"dir"},
                  .Jobs = 4,
                  .Recursive = true,
                  .Quiet = true}),
        Accepted("JobsAsNextArgument", {"decrypt", "--jobs", "4096", "a.qnm"},
                 {.Action = CliAction::Decrypt, .Files = {"a.qnm"}, .Jobs = 4096}),
        Accepted("OptionsBeforeTheCommand", {"-q", "encrypt", "a"},
                 {.Action = CliAction::Encrypt, .Files = {"a"}, .Quiet = true}),
        Accepted("NamesAfterDoubleDashAreFiles", {"encrypt", "--", "-r", "--key-file=x"},
                 {.Action = CliAction::Encrypt, .Files = {"-r", "--key-file=x"}}),
        Accepted("FileNamesKeptByteForByte", {"encrypt", "[a,b]", "x y", "caf\xc3\xa9"},
                 {.Action = CliAction::Encrypt, .Files = {"[a,b]", "x y", "caf\xc3\xa9"}}),
        Accepted("Version", {"--version"}, {.Action = CliAction::Version}),
        Accepted("VersionWinsOverMissingFiles", {"encrypt", "--version"},
                 {.Action = CliAction::Version}),
        // Refused, each with its own words.
        Refused("Nothing", {}, "no command given (encrypt, decrypt, cat, rekey or keygen)"),
        Refused("OnlyOptions", {"-q"}, "no command given (encrypt, decrypt, cat, rekey or keygen)"),
        Refused("UnknownCommandNotRepeated", {"s3cret", "a"},
                "unknown command: the first word must be encrypt, decrypt, cat, rekey or keygen"),
        Refused("NoFile", {"encrypt"}, "no file given"),
        Refused("UnknownLongOptionValueHidden", {"encrypt", "--key=s3cret", "a"},
                "unknown option --key"),
        Refused("UnknownShortOption", {"encrypt", "-x", "a"}, "unknown option -x"),
        Refused("ShortOptionNotInAGroup", {"encrypt", "-ofile", "a"}, "unknown option -ofile"),
        Refused("FlagWithValue", {"encrypt", "--quiet=false", "a"}, "--quiet takes no value"),
        Refused("EmptyValue", {"encrypt", "--jobs=", "a"}, "--jobs needs a value"),
        Refused("DoubleDashBeforeCommand", {"--", "encrypt", "a"},
                "\"--\" must come after the command word"),
        Refused("JobsZero", {"encrypt", "--jobs=0", "a"}, Jobs),
        Refused("JobsTooMany", {"encrypt", "-j", "4097", "a"}, Jobs),
        Refused("JobsNotANumber", {"encrypt", "-j", "x", "a"}, Jobs),
        Refused("JobsTwice", {"encrypt", "-j", "2", "--jobs", "3", "a"},
                "--jobs: At Most 1 required but received 2"),
        Refused("EmptyKeyFile", {"encrypt", "--key-file=", "a"}, "--key-file needs a value"),
        Refused("EmptyKeyFileName", {"encrypt", "--key-file", "", "a"},
                "--key-file needs a file name"),
        Refused("NewKeyFileOutsideRekey", {"decrypt", "--new-key-file", "k", "a.qnm"},
                "--new-key-file goes only with rekey"),
        Refused("OutputOutsideKeygen", {"encrypt", "-o", "x", "a"},
                "-o/--output goes only with keygen"),
        Refused("KeygenWithFile", {"keygen", "a"},
                "keygen takes no file: -o FILE writes the key to FILE"),
        Refused("KeygenWithKeyFile", {"keygen", "--key-file", "k"},
                "keygen reads no key: --key-file does not go with it"),
        Refused("KeygenRecursive", {"keygen", "-r"}, "-r/--recursive does not go with keygen"),
        Refused("CatRecursive", {"cat", "-r", "a.qnm"}, "-r/--recursive does not go with cat"),
        Refused("RekeyFilter", {"rekey", "-"}, "rekey takes files, not \"-\""),
        Refused("FilterNotAlone", {"encrypt", "-", "b"}, "\"-\" must be the only file"),
        Refused("FilterRecursive", {"encrypt", "-r", "-"}, "-r/--recursive does not go with \"-\""),
        Refused("FilterKeyFromStandardInput", {"encrypt", "--key-file", "-", "-"},
                "standard input holds the data: give the key with --key-file FILE or on the "
                "terminal"),
        Refused("BothKeysFromStandardInput",
                {"rekey", "--key-file", "-", "--new-key-file", "-", "a.qnm"},
                "--key-file and --new-key-file cannot both read standard input")),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Help: the text of the program, or of the command it follows, and nothing
// else of what was given.
TEST(ParseArguments, GivesTheHelpOfTheProgramOrOfItsCommand) {
  // Help rows have no names. Names is a substring that the help text must contain, telling the
  // program's help apart from a command's.
  const struct {
    std::vector<std::string> Arguments;
    std::string Names;  // a line the text must hold
  } Cases[] = {{{"--help"}, "  keygen"},
               {{"-h"}, "--key-file FILE"},
               {{"encrypt", "--help"}, "encrypt each FILE into FILE.qnm"},
               {{"rekey", "-h", "--key-file=s3cret"}, "give each FILE.qnm a new key"}};
  // Each row must give Help with no key file and no files, even when a command or "--key-file=…"
  // came with -h.
  for (const auto& Case : Cases) {
    const auto Result = ParseArguments(Case.Arguments);
    // The first argument identifies the failing row.
    ASSERT_TRUE(std::holds_alternative<CliArguments>(Result)) << Case.Arguments.front();
    const CliArguments& Got = std::get<CliArguments>(Result);
    EXPECT_EQ(Got.Action, CliAction::Help);
    EXPECT_NE(Got.HelpText.find(Case.Names), std::string::npos) << Got.HelpText;
    // The value given to --key-file after -h must not be echoed into the help text.
    EXPECT_EQ(Got.HelpText.find("s3cret"), std::string::npos);
    EXPECT_FALSE(Got.KeyFile);
    EXPECT_TRUE(Got.Files.empty());
  }
}

}  // namespace
}  // namespace quenmire
