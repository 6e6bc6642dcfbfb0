/*
 * Checks that encrypt and decrypt refuse bad input (an empty or unusable path, a missing key, a
 * key that is too long or holds a character outside the allowed set) and a result name that is
 * already taken. Each refusal must return the expected status, message and title, never fire the
 * AboutToRead hook, and leave the folder's names and the encrypted file unchanged. The cases that
 * combine two faults fix the order of the checks: "EmptyPathAndNoKey" gets NoFile and
 * "MissingAndNoKey" gets BadFile, so the path is judged before the key. The key's length is
 * counted in characters, so 32 two-byte characters are accepted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "core/FileCommands.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

using Command =
    std::function<CommandResult(const std::string&, const std::string&, const CommandHooks&)>;

struct Refusal {
  const char* Name;
  // An empty File makes Check pass "" itself rather than the folder path joined to nothing.
  const char* File;  // path inside the folder; "" for an empty path
  std::string Key;
  // Status, Title and the two messages are compared exactly, so changing any text in the commands
  // means changing these cases too.
  CommandStatus Status;
  const char* EncryptMessage;
  const char* DecryptMessage;
  const char* Title;
};

// At 32 characters this is the longest key accepted; KeyTooLong adds one 'k' to make 33.
const std::string Key32(32, 'k');

// The folder holds "plain.txt", "plain.txt.qnm", ".hidden.qnm", a folder
// "folder.qnm" and a link "link.qnm"; each case names one of them.
const std::vector<Refusal>& Refusals() {
  // The NUL case builds its key with an explicit length of 4, because a plain literal would stop
  // at the NUL and give "ab". The link case points at plain.txt.qnm, a real file, so its refusal
  // comes from being a link, not from a missing target.
  static const std::vector<Refusal> Cases = {
      {"EmptyPath", "", "key", CommandStatus::NoFile, "Specify file to encrypt!",
       "Specify file to decrypt!", "No file"},
      {"EmptyPathAndNoKey", "", "", CommandStatus::NoFile, "Specify file to encrypt!",
       "Specify file to decrypt!", "No file"},
      {"Missing", "missing.qnm", "key", CommandStatus::BadFile,
       "Incorrect or nonexistent filename!", "Incorrect or nonexistent filename!", "Bad file"},
      {"Hidden", ".hidden.qnm", "key", CommandStatus::BadFile, "Incorrect or nonexistent filename!",
       "Incorrect or nonexistent filename!", "Bad file"},
      {"Folder", "folder.qnm", "key", CommandStatus::BadFile, "Incorrect or nonexistent filename!",
       "Incorrect or nonexistent filename!", "Bad file"},
      {"Link", "link.qnm", "key", CommandStatus::BadFile, "Incorrect or nonexistent filename!",
       "Incorrect or nonexistent filename!", "Bad file"},
      {"MissingAndNoKey", "missing.qnm", "", CommandStatus::BadFile,
       "Incorrect or nonexistent filename!", "Incorrect or nonexistent filename!", "Bad file"},
      {"NoKey", "plain.txt.qnm", "", CommandStatus::NoKey, "Key required to encrypt!",
       "Key required to decrypt!", "Key lack"},
      {"KeyTooLong", "plain.txt.qnm", Key32 + "k", CommandStatus::BadKey,
       "Key too long: at most 32 characters!", "Key too long: at most 32 characters!", "Bad key"},
      {"KeyWithNul", "plain.txt.qnm", std::string("ab\0c", 4), CommandStatus::BadKey,
       "Key holds a character that cannot be used: only Windows-1252 characters, no NUL!",
       "Key holds a character that cannot be used: only Windows-1252 characters, no NUL!",
       "Bad key"},
      {"KeyOutsideCodePage", "plain.txt.qnm", "\xE4\xB8\xAD", CommandStatus::BadKey,
       "Key holds a character that cannot be used: only Windows-1252 characters, no NUL!",
       "Key holds a character that cannot be used: only Windows-1252 characters, no NUL!",
       "Bad key"},
  };
  return Cases;
}

void PrintTo(const Refusal& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class CommandRefusal : public ::testing::TestWithParam<Refusal> {
 protected:
  // SetUp runs again for each case, and Before is snapshotted only after the whole folder exists,
  // so Check compares against exactly these five names.
  void SetUp() override {
    WriteBytes(Folder / "plain.txt", "plain");
    WriteBytes(Folder / "plain.txt.qnm", Encrypted);
    WriteBytes(Folder / ".hidden.qnm", Encrypted);
    ASSERT_EQ(mkdir((Folder / "folder.qnm").c_str(), 0755), 0);
    ASSERT_EQ(symlink("plain.txt.qnm", (Folder / "link.qnm").c_str()), 0);
    Before = FolderNames(Folder.Path());
  }

  void Check(const Command& Run, const char* ExpectedMessage) {
    const Refusal& Case = GetParam();
    // Example: File "missing.qnm" gives "<folder>/missing.qnm", while "" stays "" and tests the
    // empty-path check.
    const std::string Path = *Case.File ? Folder / Case.File : "";
    bool Read = false;
    CommandHooks Hooks;
    // The hook is the only way to see whether a command got as far as reading, so any refusal must
    // happen before it.
    Hooks.AboutToRead = [&Read] { Read = true; };
    const CommandResult Result = Run(Path, Case.Key, Hooks);
    EXPECT_EQ(Result.Status, Case.Status);
    EXPECT_EQ(Result.Message, ExpectedMessage);
    EXPECT_EQ(Result.Title, Case.Title);
    EXPECT_TRUE(Result.NewPath.empty());
    EXPECT_FALSE(Read) << "a refused command must not read the file";
    // Comparing every name, not just the result name, also catches leftover temporary files.
    EXPECT_EQ(FolderNames(Folder.Path()), Before);
    EXPECT_EQ(ReadBytes(Folder / "plain.txt.qnm"), Encrypted);
  }

  TempFolder Folder;
  // The 32 bytes go into both plain.txt.qnm and .hidden.qnm; each check then expects plain.txt.qnm
  // to still hold exactly these bytes.
  const std::string Encrypted = std::string(32, '\x5A');
  std::vector<std::string> Before;
};

TEST_P(CommandRefusal, EncryptRefusesInOrderTouchingNothing) {
  Check(EncryptFile, GetParam().EncryptMessage);
}

TEST_P(CommandRefusal, DecryptRefusesInOrderTouchingNothing) {
  Check(DecryptFile, GetParam().DecryptMessage);
}

INSTANTIATE_TEST_SUITE_P(Checks, CommandRefusal, ::testing::ValuesIn(Refusals()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(KeyLength, CountsCharactersNotBytes) {
  TempFolder Folder;
  // 64 bytes but 32 characters: a byte count would call this too long, so the Encrypted status
  // proves characters are counted.
  std::string Accented;  // 32 × "é": 64 bytes of UTF-8, 32 characters
  for (int Count = 0; Count < 32; ++Count) Accented += "\xC3\xA9";
  WriteBytes(Folder / "a.txt", "contents");
  const CommandResult Encrypted = EncryptFile(Folder / "a.txt", Accented);
  ASSERT_EQ(Encrypted.Status, CommandStatus::Encrypted) << Encrypted.Message;
  // A 33rd "é" makes 33 characters and must be refused with BadKey, even though the path names a
  // valid encrypted file.
  EXPECT_EQ(EncryptFile(Encrypted.NewPath, Accented + "\xC3\xA9").Status, CommandStatus::BadKey);
  const CommandResult Decrypted = DecryptFile(Encrypted.NewPath, Accented);
  ASSERT_EQ(Decrypted.Status, CommandStatus::Decrypted) << Decrypted.Message;
  // Only the first 8 bytes are compared against the original 8-byte text.
  EXPECT_EQ(ReadBytes(Folder / "a.txt").substr(0, 8), "contents");
}

struct TakenName {
  const char* Name;
  std::function<void(const std::string& Path)> Make;
};

void PrintTo(const TakenName& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class TargetTaken : public ::testing::TestWithParam<TakenName> {};

// Whatever holds the name the result would take is never replaced.
TEST_P(TargetTaken, RefusesBothCommandsTouchingNothing) {
  TempFolder Folder;
  WriteBytes(Folder / "a.txt", "plain");
  WriteBytes(Folder / "b.txt.qnm", "encrypted, 32 bytes long.......!");
  GetParam().Make(Folder / "a.txt.qnm");
  GetParam().Make(Folder / "b.txt");
  const auto Before = FolderNames(Folder.Path());

  const CommandResult Encrypted = EncryptFile(Folder / "a.txt", "key");
  EXPECT_EQ(Encrypted.Status, CommandStatus::TargetExists);
  // The refusal message must name the taken path in quotes, as InQuotes writes it.
  EXPECT_NE(Encrypted.Message.find(testing::InQuotes(Folder / "a.txt.qnm")), std::string::npos)
      << Encrypted.Message;
  const CommandResult Decrypted = DecryptFile(Folder / "b.txt.qnm", "key");
  EXPECT_EQ(Decrypted.Status, CommandStatus::TargetExists);
  // Only decrypt's title is checked; both statuses must be TargetExists.
  EXPECT_EQ(Decrypted.Title, "File exists");

  EXPECT_EQ(FolderNames(Folder.Path()), Before);
  EXPECT_EQ(ReadBytes(Folder / "a.txt"), "plain");
  EXPECT_EQ(ReadBytes(Folder / "b.txt.qnm"), "encrypted, 32 bytes long.......!");
}

// Each form is used for both a.txt.qnm and b.txt, the names encrypt and decrypt would give their
// results.
INSTANTIATE_TEST_SUITE_P(
    Forms, TargetTaken,
    ::testing::Values(
        TakenName{"File", [](const std::string& Path) { WriteBytes(Path, "other file"); }},
        TakenName{"Folder",
                  [](const std::string& Path) { ASSERT_EQ(mkdir(Path.c_str(), 0755), 0); }},
        TakenName{"DanglingLink",
                  [](const std::string& Path) { ASSERT_EQ(symlink("nowhere", Path.c_str()), 0); }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace quenmire
