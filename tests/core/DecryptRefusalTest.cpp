/*
 * Tests that decryption refuses files it must not touch and leaves their name, bytes and
 * modification time unchanged. NotEncryptedName checks names that do not end in ".qnm", whose
 * message ends with the name's last four characters. DecryptRefusal encrypts a known file in
 * SetUp, then tries keys that must be rejected and contents that are not in the encrypted format,
 * with ExpectRefusedUntouched checking every part of each refusal.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Compared byte for byte, so the trailing spaces and the \r\n breaks are part of the expected
// text.
const char* const WrongKeyMessage =
    "Incorrect key or file     \r\nnot previously encrypted    \r\nProcess stopped";

struct NameCase {
  const char* Name;
  const char* ExpectedMessage;
};

void PrintTo(const NameCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class NotEncryptedName : public ::testing::TestWithParam<NameCase> {};

// The 32 bytes of 'x' give the file contents that the refusal must leave as they are.
TEST_P(NotEncryptedName, IsRefusedWithItsLastFourCharacters) {
  TempFolder Folder;
  const std::string Path = Folder / GetParam().Name;
  WriteBytes(Path, std::string(32, 'x'));
  const CommandResult Result = DecryptFile(Path, "key");
  EXPECT_EQ(Result.Status, CommandStatus::NotEncryptedName);
  EXPECT_EQ(Result.Message, GetParam().ExpectedMessage);
  EXPECT_EQ(Result.Title, "Bad file");
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{GetParam().Name});
  EXPECT_EQ(ReadBytes(Path), std::string(32, 'x'));
}

// Each expected message is the fixed text plus the name's last four characters: "report.doc" gives
// ".doc" and "a.qnmx" gives "qnmx", while "upper.QNM" shows that the suffix check is case
// sensitive.
INSTANTIATE_TEST_SUITE_P(
    Names, NotEncryptedName,
    ::testing::Values(
        NameCase{"report.doc", "It's not a encrypted file    \r\nProcess stopped.doc"},
        NameCase{"upper.QNM", "It's not a encrypted file    \r\nProcess stopped.QNM"},
        NameCase{"a.qnmx", "It's not a encrypted file    \r\nProcess stoppedqnmx"},
        NameCase{"a.qn", "It's not a encrypted file    \r\nProcess stoppeda.qn"},
        // Characters, not bytes: "é" is two bytes of UTF-8.
        NameCase{"caf\xC3\xA9.t\xC3\xA9",
                 "It's not a encrypted file    \r\nProcess stopped\xC3\xA9.t\xC3\xA9"}));

class DecryptRefusal : public ::testing::Test {
 protected:
  // Encrypting secret.txt produces Path; its bytes and modification time are recorded as the state
  // every refusal must leave untouched.
  void SetUp() override {
    WriteBytes(Folder / "secret.txt", Contents);
    ASSERT_TRUE(EncryptFile(Folder / "secret.txt", RightKey).Succeeded());
    Encrypted = ReadBytes(Path);
    struct stat Status {};
    ASSERT_EQ(stat(Path.c_str(), &Status), 0);
    ModifiedTime = Status.st_mtim;
  }

  // One refusal must give the WrongKey status, text and title, must never switch on the full
  // decryption, and must leave the folder, bytes and time as last recorded.
  void ExpectRefusedUntouched(const std::string& Key) {
    SCOPED_TRACE("key \"" + Key + "\"");
    bool FullDecryption = false;
    CommandHooks Hooks;
    // ORs every call, so a true followed by a false still counts as the full decryption having
    // started.
    Hooks.SetFullDecryption = [&FullDecryption](bool On) { FullDecryption |= On; };
    const CommandResult Result = DecryptFile(Path, Key, Hooks);
    EXPECT_EQ(Result.Status, CommandStatus::WrongKey);
    EXPECT_EQ(Result.Message, WrongKeyMessage);
    EXPECT_EQ(Result.Title, "Error");
    EXPECT_FALSE(FullDecryption);
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"secret.txt.qnm"});
    EXPECT_EQ(ReadBytes(Path), Encrypted);
    struct stat Status {};
    ASSERT_EQ(stat(Path.c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mtim.tv_sec, ModifiedTime.tv_sec);
    EXPECT_EQ(Status.st_mtim.tv_nsec, ModifiedTime.tv_nsec);
  }

  TempFolder Folder;
  // Folder is declared before Path, so it is already built when Path is derived from it.
  const std::string Path = Folder / "secret.txt.qnm";
  const std::string RightKey = "Correct Horse";
  const std::string Contents = "Correct Horse Battery Staple, and more words after the key.";
  std::string Encrypted;
  timespec ModifiedTime{};
};

// Prefixes of the key, a different case, a trailing space and a longer key beginning with the
// right one must all be refused.
TEST_F(DecryptRefusal, RefusesWrongKeysAndProperBeginningsOfTheRightKey) {
  for (const std::string Key : {"wrong", "C", "Correct", "Correct Hors", "correct horse",
                                "Correct Horse ", "Correct Horse Battery"}) {
    ExpectRefusedUntouched(Key);
  }
  // The right key still works afterwards.
  EXPECT_TRUE(DecryptFile(Path, RightKey).Succeeded());
}

// Empty, short and plain-text contents replace the encrypted file; Encrypted and ModifiedTime are
// reset each round so the comparison is against the bytes just written.
TEST_F(DecryptRefusal, RefusesFilesThatAreNotInTheFormat) {
  for (const std::string& Bytes : {std::string(), std::string("short"),
                                   std::string("Correct Horse in plain text, not encrypted")}) {
    WriteBytes(Path, Bytes);
    Encrypted = Bytes;
    struct stat Status {};
    ASSERT_EQ(stat(Path.c_str(), &Status), 0);
    ModifiedTime = Status.st_mtim;
    ExpectRefusedUntouched(RightKey);
  }
}

}  // namespace
}  // namespace quenmire
