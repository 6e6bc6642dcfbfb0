// The warning for a key that would be guessed in under a year, and keygen:
// the keys it makes, the file it creates and its use with --key-file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/cli/CliProcess.h"
#include "tests/support/NettleReference.h"
#include "tests/support/RandomKey.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::CliRun;
using testing::ReadBytes;
using testing::ReferenceEncryptedFile;
using testing::RunCli;
using testing::TempFolder;
using testing::WriteBytes;

// This must be the same prefix TakeKeyWarning looks for, or RunCli would leave the warning in Err.
const std::string WarningStart = "quenmire-cli: this key could be guessed in ";
// Ends with the newline, so ends_with also checks that the warning is one whole line.
const std::string WarningEnd =
    " by a computer with graphics cards; a random key of 16 characters or more is safe; "
    "`quenmire-cli keygen` makes one\n";

using testing::RandomKey;

struct KeyCase {
  const char* What;
  std::string Key;
  bool Warned;
};

// The fixed seed makes RandomKey give the same keys each run. The order of the calls matters,
// because all three draw from one generator.
std::vector<KeyCase> KeyCases() {
  std::mt19937 Generator(1213);
  return {
      {"a word", "sunshine", true},
      {"a keyboard row", "asdfghjkl", true},
      {"a date", "14/07/1989", true},
      {"a repeated letter", std::string(20, 'z'), true},
      {"a name with digits", "jennifer1975", true},
      {"random, 8 characters", RandomKey(Generator, 8), true},
      {"random, 12 characters", RandomKey(Generator, 12), false},
      {"random, 16 characters", RandomKey(Generator, 16), false},
      {"random, 32 characters", RandomKey(Generator, 32), false},
      // Near the line of a year (zxcvbn at 10^10 guesses a second): about
      // 10 months, and about 2 years.
      {"just under a year", "tq8vz3mwkdp4", true},
      {"just over a year", "tq8vz3mwkdp47", false},
  };
}

// encrypt warns before any work, even with -q, then does its work; the key
// never shows.
TEST(CliWeakKey, EncryptWarnsOfAKeyGuessedInUnderAYear) {
  for (const KeyCase& Case : KeyCases()) {
    SCOPED_TRACE(Case.What);
    TempFolder Folder;
    // The key file ends with a newline, yet the output must match ReferenceEncryptedFile(Case.Key,
    // …). So the newline is not part of the key read.
    WriteBytes(Folder / "key", Case.Key + "\n");
    WriteBytes(Folder / "a", "alpha");
    for (const bool Quiet : {false, true}) {
      // "a" exists and "missing" does not, so a run exits 1 but still writes a.qnm.
      std::vector<std::string> Arguments = {"encrypt", "--key-file", Folder / "key", Folder / "a",
                                            Folder / "missing"};
      // -q goes right after the command word. The warning must appear with it as well as without
      // it.
      if (Quiet) Arguments.insert(Arguments.begin() + 1, "-q");
      const CliRun Run = RunCli(Arguments);
      EXPECT_EQ(Run.ExitCode, 1) << Run.Err;  // "missing" fails
      const std::string& Warning = Run.KeyWarning;
      EXPECT_EQ(!Warning.empty(), Case.Warned) << Run.Err;
      if (Case.Warned) {
        EXPECT_TRUE(Warning.ends_with(WarningEnd)) << Warning;
        // The time in words between the two fixed parts.
        const std::string Time = Warning.substr(
            WarningStart.size(), Warning.size() - WarningStart.size() - WarningEnd.size());
        EXPECT_TRUE(Time == "less than a second" || Time.starts_with("about ")) << Time;
      }
      // Before the failure of the second file (RunCli takes it only from the
      // start of standard error), and once only.
      EXPECT_TRUE(Run.Err.starts_with(Folder / "missing" + ": ")) << Run.Err;
      EXPECT_EQ(Run.Err.find("could be guessed"), std::string::npos) << Run.Err;
      EXPECT_EQ(Run.Err.find(Case.Key), std::string::npos);
      EXPECT_EQ(Run.Out.find(Case.Key), std::string::npos);
      EXPECT_EQ(ReadBytes(Folder / "a.qnm"), ReferenceEncryptedFile(Case.Key, "alpha"));
      // Moves the encrypted file back over "a" and rewrites "alpha", so the next Quiet round
      // starts as the first did: a plain "a" and no "a.qnm".
      ASSERT_EQ(::rename((Folder / "a.qnm").c_str(), (Folder / "a").c_str()), 0);
      WriteBytes(Folder / "a", "alpha");
    }
  }
}

// rekey judges the new key only; decrypt and cat judge none.
TEST(CliWeakKey, RekeyWarnsOfAWeakNewKeyOnly) {
  TempFolder Folder;
  const std::string Weak = "password1", Strong = "Vq8#nL2!xR9@kT4$wZ7&pM3*";
  WriteBytes(Folder / "weak", Weak);
  WriteBytes(Folder / "strong", Strong);
  // f.qnm starts out encrypted under the weak key.
  WriteBytes(Folder / "f.qnm", ReferenceEncryptedFile(Weak, "data"));
  const CliRun ToStrong = RunCli({"rekey", "-q", "--key-file", Folder / "weak", "--new-key-file",
                                  Folder / "strong", Folder / "f.qnm"});
  // The old key is weak, yet no warning appears: only the new key is judged.
  EXPECT_EQ(ToStrong.ExitCode, 0) << ToStrong.Err;
  EXPECT_EQ(ToStrong.Err, "");
  EXPECT_EQ(ToStrong.KeyWarning, "");
  // Reading with the strong key proves the rekey really replaced the key.
  EXPECT_TRUE(RunCli({"cat", "--key-file", Folder / "strong", Folder / "f.qnm"}).Out.starts_with("data"));
  const CliRun ToWeak = RunCli({"rekey", "-q", "--key-file", Folder / "strong", "--new-key-file",
                                Folder / "weak", Folder / "f.qnm"});
  EXPECT_EQ(ToWeak.ExitCode, 0) << ToWeak.Err;
  // The warning appears even with -q.
  EXPECT_TRUE(ToWeak.KeyWarning.starts_with(WarningStart)) << ToWeak.KeyWarning;
  EXPECT_EQ(ToWeak.Err, "");
  EXPECT_TRUE(RunCli({"cat", "--key-file", Folder / "weak", Folder / "f.qnm"}).Out.starts_with("data"));
  // Restores f.qnm under the weak key for the decrypt and cat runs.
  WriteBytes(Folder / "f.qnm", ReferenceEncryptedFile(Weak, "data"));
  for (const char* Command : {"decrypt", "cat"}) {
    const CliRun Run = RunCli({Command, "-q", "--key-file", Folder / "weak", Folder / "f.qnm"});
    EXPECT_EQ(Run.ExitCode, 0) << Command << Run.Err;
    EXPECT_EQ(Run.Err, "") << Command;
    EXPECT_EQ(Run.KeyWarning, "") << Command;
    // Rewrites f.qnm and removes the decrypted "f", so that cat meets the same files decrypt did.
    if (std::string(Command) == "decrypt") {
      WriteBytes(Folder / "f.qnm", ReferenceEncryptedFile(Weak, "data"));
      ::unlink((Folder / "f").c_str());
    }
  }
}

// Exactly 32 bytes, each from '!' to '~', which is printable ASCII without the space. For example,
// "abc" fails on size, and 31 letters plus a space fail on the range.
bool IsGeneratedKey(const std::string& Key) {
  if (Key.size() != 32) return false;
  for (const char Character : Key) {
    if (Character < '!' || Character > '~') return false;
  }
  return true;
}

TEST(CliKeygen, WritesANewKeyOf32PrintableCharactersEachTime) {
  std::vector<std::string> Keys;
  for (int Round = 0; Round < 3; ++Round) {
    const CliRun Run = RunCli({"keygen"});
    EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
    EXPECT_EQ(Run.Err, "");
    EXPECT_EQ(Run.KeyWarning, "");
    ASSERT_TRUE(Run.Out.ends_with('\n')) << Run.Out;
    // Drops the trailing newline. Run.Out must be the key plus "\n" and nothing else.
    const std::string Key = Run.Out.substr(0, Run.Out.size() - 1);
    EXPECT_TRUE(IsGeneratedKey(Key)) << Key;
    // Each key is compared with every earlier one, so all three runs must differ.
    for (const std::string& Before : Keys) EXPECT_NE(Key, Before);
    Keys.push_back(Key);
  }
}

// -o: a new file of mode 0600 whatever the umask, usable with --key-file
// as it is; an existing name (a link too) is refused and left as it was.
TEST(CliKeygen, CreatesAKeyFileOfMode0600ThatKeyFileReads) {
  TempFolder Folder;
  // The child inherits the umask through fork, and it is restored right after the run. 0377 leaves
  // only the owner's read bit, yet the file must still come out 0600.
  for (const mode_t Mask : {mode_t{0}, mode_t{022}, mode_t{0377}}) {
    // std::to_string gives decimal, so the names are key0, key18 and key255.
    const std::string File = Folder / ("key" + std::to_string(Mask));
    const mode_t Before = ::umask(Mask);
    const CliRun Run = RunCli({"keygen", "-o", File});
    ::umask(Before);
    EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
    EXPECT_EQ(Run.Out, "");
    EXPECT_EQ(Run.Err, "");
    struct stat Status {};
    // lstat looks at the name itself, so a link would not be mistaken for the file it points to.
    ASSERT_EQ(::lstat(File.c_str(), &Status), 0);
    // 07777 keeps the permission bits together with setuid, setgid and sticky, and drops the
    // file-type bits.
    EXPECT_EQ(Status.st_mode & 07777, 0600u) << std::oct << Status.st_mode;
    const std::string Written = ReadBytes(File);
    ASSERT_TRUE(Written.ends_with('\n'));
    const std::string Key = Written.substr(0, 32);
    // Together with the substr above, this makes the file exactly 33 bytes: the key and one
    // newline.
    EXPECT_EQ(Written, Key + "\n");
    EXPECT_TRUE(IsGeneratedKey(Key)) << Key;

    WriteBytes(Folder / "data", "some data");
    const CliRun Encrypt = RunCli({"encrypt", "--key-file", File, Folder / "data"});
    EXPECT_EQ(Encrypt.ExitCode, 0) << Encrypt.Err;
    EXPECT_EQ(Encrypt.Err, "");
    EXPECT_EQ(Encrypt.KeyWarning, "");  // none for such a key
    // Encrypting with the key file must use the key without its newline.
    EXPECT_EQ(ReadBytes(Folder / "data.qnm"), ReferenceEncryptedFile(Key, "some data"));
    ::unlink((Folder / "data.qnm").c_str());
  }

  WriteBytes(Folder / "taken", "mine");
  // A dangling link whose target "nowhere" would resolve inside Folder.
  ASSERT_EQ(::symlink("nowhere", (Folder / "link").c_str()), 0);
  for (const char* Name : {"taken", "link"}) {
    const CliRun Run = RunCli({"keygen", "--output", Folder / Name});
    EXPECT_EQ(Run.ExitCode, 1) << Name;
    EXPECT_EQ(Run.Out, "");
    EXPECT_EQ(Run.Err, "quenmire-cli: cannot create \"" + (Folder / Name) +
                           "\": File exists; no key was written\n");
  }
  // The existing file keeps its contents, and the link is not followed: no "nowhere" is created.
  EXPECT_EQ(ReadBytes(Folder / "taken"), "mine");
  EXPECT_FALSE(testing::Exists(Folder / "nowhere"));
}

// A random source that fails: a message, no key, and no file.
TEST(CliKeygen, StopsWhenTheRandomSourceFails) {
  TempFolder Folder;
  // RunCliWithoutRandom makes getrandom() fail with EIO, so the message ends in strerror(EIO).
  const std::string Expected =
      "quenmire-cli: the kernel's random source failed: " + std::string(std::strerror(EIO)) +
      "; no key was made\n";
  const CliRun Out = testing::RunCliWithoutRandom({"keygen"});
  EXPECT_EQ(Out.ExitCode, 1);
  EXPECT_EQ(Out.Out, "");
  EXPECT_EQ(Out.Err, Expected);
  const CliRun ToFile = testing::RunCliWithoutRandom({"keygen", "-o", Folder / "k"});
  EXPECT_EQ(ToFile.ExitCode, 1);
  EXPECT_EQ(ToFile.Err, Expected);
  // Even with -o, the folder stays empty: no file is left behind when no key could be made.
  EXPECT_EQ(testing::FolderNames(Folder.Path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace quenmire
