/*
 * Runs quenmire-cli as a separate process and checks its exit status, standard output, standard
 * error and the files left in a fresh TempFolder. RunCli feeds arguments and optional standard
 * input, RunCliRedirected goes through the shell for redirections, and RunCliOnTerminal answers
 * prompts on a terminal. Help and version, unwritable output, usage errors (status 2), one-line
 * per-file refusals (status 1), keys from a file, standard input or a terminal, and the -j option
 * are covered. Encrypted files are compared byte for byte with ReferenceEncryptedFile, so any
 * change to the format shows up here.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/cli/CliProcess.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::CliRun;
using testing::FolderNames;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempFolder;
using testing::WriteBytes;

// Both texts must go to standard output with status 0 and leave standard error empty.
TEST(CliUsage, HelpAndVersionGoToStandardOutput) {
  const CliRun Help = RunCli({"--help"});
  EXPECT_EQ(Help.ExitCode, 0);
  // The generated help names every verb and option.
  for (const char* Word : {"encrypt", "decrypt", "cat", "rekey", "--key-file FILE",
                           "--new-key-file FILE", "-j,--jobs N", "-r,--recursive", "-q,--quiet",
                           "--version", "Exit status: 0 every file done"}) {
    // On failure this prints the missing word followed by the whole help text.
    EXPECT_NE(Help.Out.find(Word), std::string::npos) << Word << "\n" << Help.Out;
  }
  EXPECT_EQ(Help.Err, "");
  const CliRun Version = RunCli({"--version"});
  EXPECT_EQ(Version.ExitCode, 0);
  // The exact version line, trailing newline included.
  EXPECT_EQ(Version.Out, "quenmire-cli 7.10\n");
}

// Runs quenmire-cli through the shell, with Redirections (such as
// ">/dev/full"); returns its exit status.
int RunCliRedirected(const std::string& Arguments, const std::string& Redirections) {
  // Only the program path is single-quoted; Arguments and Redirections reach the shell as they
  // are, so callers quote their own paths. std::system returns a wait status, not an exit code.
  const int Status =
      std::system(("'" QUENMIRE_CLI_PATH "' " + Arguments + " " + Redirections).c_str());
  // Status -1 stands for any end other than a normal exit, such as the shell being killed.
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Output that cannot be written is a failure, not a silent success: the
// help and version texts on a full standard output, and a message on a full
// standard error (here -r's summary, after a run that did its file).
TEST(CliUsage, OutputThatCannotBeWrittenFails) {
  TempFolder Folder;
  for (const char* Option : {"--help", "--version"}) {
    // Writes to /dev/full fail with ENOSPC; standard error goes to a file so the message can be
    // read back.
    EXPECT_EQ(RunCliRedirected(Option, ">/dev/full 2>'" + Folder / "err" + "'"), 1) << Option;
    // The message ends with the system's text for ENOSPC, not a fixed string.
    EXPECT_EQ(ReadBytes(Folder / "err"), std::string("quenmire-cli: cannot write to standard "
                                                     "output: ") +
                                             std::strerror(ENOSPC) + "\n");
  }
  WriteBytes(Folder / "key", "summary key");
  ASSERT_EQ(mkdir((Folder / "t").c_str(), 0755), 0);
  WriteBytes(Folder / "t/a", "alpha");
  // Standard output goes to /dev/null so the printed name succeeds; only the summary on standard
  // error fails, and that alone must turn the status into 1.
  EXPECT_EQ(RunCliRedirected("encrypt -r --key-file '" + Folder / "key" + "' '" + Folder / "t" +
                                 "'",
                             ">/dev/null 2>/dev/full"),
            1);
  // The file itself was still encrypted: the failure lies only in reporting.
  EXPECT_EQ(ReadBytes(Folder / "t/a.qnm"), testing::ReferenceEncryptedFile("summary key", "alpha"));
}

// Each parameter is an argument list in which "FILE" and "KEYFILE" are placeholders.
class CliUsageError : public ::testing::TestWithParam<std::vector<std::string>> {};

// A usage error touches no file and never repeats what could be a key.
TEST_P(CliUsageError, ExitsWithTwoTouchingNothing) {
  TempFolder Folder;
  WriteBytes(Folder / "a.txt", "contents");
  WriteBytes(Folder / "key", "hunter2");
  std::vector<std::string> Arguments;
  for (const std::string& Argument : GetParam()) {
    // Placeholders become real paths; every other argument, including would-be keys, is passed
    // verbatim.
    Arguments.push_back(Argument == "FILE"      ? Folder / "a.txt"
                        : Argument == "KEYFILE" ? Folder / "key"
                                                : Argument);
  }
  const CliRun Run = RunCli(Arguments);
  EXPECT_EQ(Run.ExitCode, 2);
  EXPECT_EQ(Run.Out, "");
  EXPECT_TRUE(Run.Err.starts_with("quenmire-cli: ")) << Run.Err;
  EXPECT_NE(Run.Err.find("--help"), std::string::npos) << Run.Err;
  // "hunter2" is both the key file's contents and a value in several argument lists, so it must
  // never be echoed back.
  EXPECT_EQ(Run.Err.find("hunter2"), std::string::npos) << Run.Err;
  // Exactly the two prepared names remain: no target or temporary file was made.
  EXPECT_EQ(FolderNames(Folder.Path()), (std::vector<std::string>{"a.txt", "key"}));
  EXPECT_EQ(ReadBytes(Folder / "a.txt"), "contents");
}

// Cases cover a missing command or file, unknown verbs and options, a key on the command line, bad
// -j values (zero, words, negative, trailing junk, empty, too large, missing), a repeated
// --key-file, options or "-" that do not fit the command, and runs with neither key file nor
// terminal.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliUsageError,
    ::testing::Values(
        std::vector<std::string>{}, std::vector<std::string>{"encrypt"},
        std::vector<std::string>{"--key-file", "KEYFILE", "decrypt"},
        std::vector<std::string>{"shred", "FILE"}, std::vector<std::string>{"hunter2", "FILE"},
        std::vector<std::string>{"encrypt", "--key=hunter2", "FILE"},
        std::vector<std::string>{"encrypt", "-j", "0", "--key-file", "KEYFILE", "FILE"},
        std::vector<std::string>{"encrypt", "-j", "two", "--key-file", "KEYFILE", "FILE"},
        std::vector<std::string>{"encrypt", "-j", "-1", "--key-file", "KEYFILE", "FILE"},
        std::vector<std::string>{"encrypt", "--jobs=1x", "--key-file", "KEYFILE", "FILE"},
        std::vector<std::string>{"encrypt", "--jobs=", "--key-file", "KEYFILE", "FILE"},
        std::vector<std::string>{"encrypt", "-j99999", "--key-file", "KEYFILE", "FILE"},
        std::vector<std::string>{"encrypt", "--key-file", "KEYFILE", "FILE", "--jobs"},
        std::vector<std::string>{"encrypt", "--bogus", "FILE"},
        std::vector<std::string>{"encrypt", "FILE", "--key-file"},
        std::vector<std::string>{"encrypt", "--key-file", "KEYFILE", "--key-file", "KEYFILE",
                                 "FILE"},
        // Options that do not go with the command, and "-" where it cannot stand.
        std::vector<std::string>{"encrypt", "--key-file", "KEYFILE", "--new-key-file", "KEYFILE",
                                 "FILE"},
        std::vector<std::string>{"cat", "-r", "--key-file", "KEYFILE", "FILE"},
        std::vector<std::string>{"encrypt", "--key-file", "KEYFILE", "FILE", "-"},
        std::vector<std::string>{"encrypt", "--key-file", "-", "-"},
        std::vector<std::string>{"rekey", "--key-file", "KEYFILE", "--new-key-file", "KEYFILE",
                                 "-"},
        std::vector<std::string>{"rekey", "--key-file", "-", "--new-key-file", "-", "FILE"},
        std::vector<std::string>{"encrypt", "--quiet=hunter2", "--key-file", "KEYFILE", "FILE"},
        std::vector<std::string>{"encrypt", "--key-file=", "hunter2", "FILE"},
        std::vector<std::string>{"encrypt", "-- x", "--key-file", "KEYFILE", "FILE"},
        // The hidden value "\x80" is a byte of the "…" that hides "t": once a hang.
        std::vector<std::string>{"encrypt", "-q", "-q", "h=t", "x=\x80", "--key-file", "KEYFILE",
                                 "FILE"},
        // No terminal to ask on and no key file.
        std::vector<std::string>{"encrypt", "FILE"}, std::vector<std::string>{"decrypt", "FILE"}));

TEST(Cli, EncryptsAndDecryptsWithAKeyFileOrStandardInput) {
  TempFolder Folder;
  // A hundred random bytes, so the round trip covers arbitrary binary contents.
  const std::string Contents = testing::RandomBytes(100, 21);
  WriteBytes(Folder / "a.bin", Contents);
  // The key file's single trailing newline is not part of the key, as the expected bytes below
  // show.
  WriteBytes(Folder / "key", "\xC3\xA9t\xC3\xA9 key\n");  // "été key", one newline

  const CliRun Encrypt = RunCli({"encrypt", "--key-file", Folder / "key", Folder / "a.bin"});
  EXPECT_EQ(Encrypt.ExitCode, 0);
  // Standard output lists each result's path, one per line.
  EXPECT_EQ(Encrypt.Out, Folder / "a.bin.qnm" + "\n");
  EXPECT_EQ(Encrypt.Err, "");                    // no progress when standard error is no terminal
  // The reference takes the key as Windows-1252 bytes: "é" (C3 A9 in UTF-8) becomes the one byte
  // E9, so "été key" is 7 bytes.
  const std::string KeyBytes = "\xE9t\xE9 key";  // the same key in Windows-1252
  EXPECT_EQ(ReadBytes(Folder / "a.bin.qnm"), testing::ReferenceEncryptedFile(KeyBytes, Contents));

  const CliRun Decrypt =
      RunCli({"decrypt", "--key-file", "-", Folder / "a.bin.qnm"}, "\xC3\xA9t\xC3\xA9 key\r\n");
  EXPECT_EQ(Decrypt.ExitCode, 0);
  EXPECT_EQ(Decrypt.Out, Folder / "a.bin" + "\n");
  EXPECT_EQ(Decrypt.Err, "");
  // The encrypted file carries its plain length: the contents come back exactly.
  EXPECT_EQ(ReadBytes(Folder / "a.bin"), Contents);
}

TEST(Cli, TakesTheNumberOfWorkerThreads) {
  TempFolder Folder;
  // The option is accepted as "-j 1", "--jobs=3" and "-j2"; the output must match the reference
  // whatever the thread count.
  const std::string Contents = testing::RandomBytes(5000, 22);
  WriteBytes(Folder / "a.bin", Contents);
  WriteBytes(Folder / "key", "jobs key");

  const CliRun Encrypt =
      RunCli({"encrypt", "-j", "1", "--key-file", Folder / "key", Folder / "a.bin"});
  EXPECT_EQ(Encrypt.ExitCode, 0) << Encrypt.Err;
  EXPECT_EQ(ReadBytes(Folder / "a.bin.qnm"), testing::ReferenceEncryptedFile("jobs key", Contents));
  const CliRun Decrypt =
      RunCli({"decrypt", "--jobs=3", "--key-file", Folder / "key", Folder / "a.bin.qnm"});
  EXPECT_EQ(Decrypt.ExitCode, 0) << Decrypt.Err;
  EXPECT_EQ(ReadBytes(Folder / "a.bin"), Contents);
  // Decrypt replaced a.bin.qnm with a.bin, so the target name is free again for this second
  // encryption.
  const CliRun Again = RunCli({"encrypt", "-j2", "--key-file", Folder / "key", Folder / "a.bin"});
  EXPECT_EQ(Again.ExitCode, 0) << Again.Err;
  EXPECT_EQ(ReadBytes(Folder / "a.bin.qnm"), testing::ReferenceEncryptedFile("jobs key", Contents));
}

// One refusal case: the command and file to run, the key file's contents and the exact message
// expected after the path.
struct MessageCase {
  const char* Name;
  const char* Command;
  const char* File;  // in a folder holding "plain.txt" and "secret.qnm" (key "right")
  const char* Key;   // the key file's contents
  const char* Message;
};

// Lets gtest print a case by its Name rather than as raw bytes.
void PrintTo(const MessageCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class CliMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(CliMessage, IsOneLinePrefixedByTheFileName) {
  const MessageCase& Case = GetParam();
  TempFolder Folder;
  WriteBytes(Folder / "plain.txt", "plain");
  WriteBytes(Folder / "secret", "secret");
  WriteBytes(Folder / "key", "right");
  // Encrypting with key "right" turns "secret" into "secret.qnm"; the listing taken afterwards is
  // what each refusal must leave untouched.
  ASSERT_EQ(RunCli({"encrypt", "--key-file", Folder / "key", Folder / "secret"}).ExitCode, 0);
  const std::vector<std::string> Before = FolderNames(Folder.Path());

  // The key file is overwritten with this case's key only after the setup encryption.
  WriteBytes(Folder / "key", Case.Key);
  const std::string Path = Folder / Case.File;
  const CliRun Run = RunCli({Case.Command, "--key-file", Folder / "key", Path});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_EQ(Run.Out, "");
  // Exactly one line: the path as given, a colon, then the message.
  EXPECT_EQ(Run.Err, Path + ": " + Case.Message + "\n");
  EXPECT_EQ(FolderNames(Folder.Path()), Before);
}

// KeyTooLong is 33 characters, one over the limit; a key file holding only "\n" counts as empty;
// "caf\xE9" is not valid UTF-8; KeyPrefix checks that a leading part of the right key is still
// refused. The lambda names each instance by its Name.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CliMessage,
    ::testing::Values(
        MessageCase{"Missing", "encrypt", "missing.txt", "right",
                    "Incorrect or nonexistent filename!"},
        MessageCase{"NoKeyToEncrypt", "encrypt", "plain.txt", "", "Key required to encrypt!"},
        MessageCase{"NoKeyToDecrypt", "decrypt", "secret.qnm", "\n", "Key required to decrypt!"},
        MessageCase{"KeyTooLong", "encrypt", "plain.txt", "0123456789abcdef0123456789abcdefX",
                    "Key too long: at most 32 characters!"},
        MessageCase{"KeyNotUtf8", "encrypt", "plain.txt", "caf\xE9",
                    "Key holds a character that cannot be used: only Windows-1252 characters, no "
                    "NUL!"},
        MessageCase{"NotEncryptedName", "decrypt", "plain.txt", "right",
                    "It's not a encrypted file Process stopped.txt"},
        MessageCase{"WrongKey", "decrypt", "secret.qnm", "wrong",
                    "Incorrect key or file not previously encrypted Process stopped"},
        MessageCase{"KeyPrefix", "decrypt", "secret.qnm", "righ",
                    "Incorrect key or file not previously encrypted Process stopped"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The existing a.qnm must survive with its own bytes, and the message names it through InQuotes.
TEST(Cli, RefusesATakenTargetNameWithItsName) {
  TempFolder Folder;
  WriteBytes(Folder / "a", "plain");
  WriteBytes(Folder / "a.qnm", "another file");
  WriteBytes(Folder / "key", "key");
  const CliRun Run = RunCli({"encrypt", "--key-file", Folder / "key", Folder / "a"});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_EQ(Run.Err, Folder / "a" + ": Cannot create " + testing::InQuotes(Folder / "a.qnm") +
                         ": a file with that name already exists. Nothing was changed.\n");
  EXPECT_EQ(ReadBytes(Folder / "a"), "plain");
  EXPECT_EQ(ReadBytes(Folder / "a.qnm"), "another file");
}

// The key option sits between file names and "two" does not exist: the run goes on, lists the two
// successes in order and still ends with status 1.
TEST(Cli, GoesOnAfterAFileThatFails) {
  TempFolder Folder;
  WriteBytes(Folder / "one", "first");
  WriteBytes(Folder / "three", "third");
  WriteBytes(Folder / "key", "key");
  const CliRun Run = RunCli(
      {"encrypt", Folder / "one", "--key-file", Folder / "key", Folder / "two", Folder / "three"});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_EQ(Run.Out, Folder / "one.qnm" + "\n" + Folder / "three.qnm" + "\n");
  EXPECT_EQ(Run.Err, Folder / "two" + ": Incorrect or nonexistent filename!\n");
  // The originals of the files that succeeded are gone, replaced by their .qnm results.
  EXPECT_EQ(FolderNames(Folder.Path()), (std::vector<std::string>{"key", "one.qnm", "three.qnm"}));
}

// The key file is read before any file is handled, so a missing one ends the run with the system's
// error text and no change.
TEST(Cli, AnUnreadableKeyFileStopsBeforeAnyFile) {
  TempFolder Folder;
  WriteBytes(Folder / "a", "plain");
  const CliRun Run = RunCli({"encrypt", "--key-file", Folder / "nokey", Folder / "a"});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_EQ(Run.Out, "");
  const std::string KeyFile = Folder / "nokey";
  EXPECT_EQ(Run.Err, "quenmire-cli: cannot read the key file " + KeyFile +
                         ": No such file or directory; nothing was done\n");
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"a"});
}

// Encrypting on a terminal prompts twice; Output is the whole terminal transcript, which must not
// show the typed key.
TEST(CliTerminal, AsksTwiceToEncryptWithoutShowingTheKey) {
  TempFolder Folder;
  WriteBytes(Folder / "a", testing::RandomBytes(5000, 3));
  const auto Run = testing::RunCliOnTerminal(
      {"encrypt", Folder / "a"}, {{"Key: ", "Typed Secret"}, {"Repeat key: ", "Typed Secret"}});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Output;
  EXPECT_EQ(Run.Output.find("Typed Secret"), std::string::npos) << Run.Output;
  EXPECT_NE(Run.Output.find(Folder / "a.qnm"), std::string::npos) << Run.Output;

  const auto Decrypt =
      testing::RunCliOnTerminal({"decrypt", Folder / "a.qnm"}, {{"Key: ", "Typed Secret"}});
  EXPECT_EQ(Decrypt.ExitCode, 0) << Decrypt.Output;
  // Decrypting prompts only once.
  EXPECT_EQ(Decrypt.Output.find("Repeat key: "), std::string::npos);
  // The round trip leaves only the original name: a.qnm was replaced by a.
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"a"});
}

// Two different entries stop the run before any file is touched, with status 1.
TEST(CliTerminal, RefusesTwoDifferentEntries) {
  TempFolder Folder;
  WriteBytes(Folder / "a", "plain");
  const auto Run = testing::RunCliOnTerminal({"encrypt", Folder / "a"},
                                             {{"Key: ", "one key"}, {"Repeat key: ", "another"}});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_NE(Run.Output.find("quenmire-cli: the two keys differ; nothing was done"),
            std::string::npos)
      << Run.Output;
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"a"});
  EXPECT_EQ(ReadBytes(Folder / "a"), "plain");
}

}  // namespace
}  // namespace quenmire
