// rekey: the new file's bytes compared with nettle's encryption under the new
// key, the length carried over, and a wrong old key refused with nothing
// written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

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
using testing::ReferenceEncryptedFile;
using testing::RunCli;
using testing::TempFolder;
using testing::WriteBytes;
using testing::ZeroPadding;

const std::string OldKey = "old";
const std::string CliRekeyNewKey = "a much longer new key, 32 chars!";
// The file commands read and cipher 4 MiB at a time.
constexpr std::size_t FilePiece = std::size_t{4} << 20;

std::string RecordedLength(const std::string& Path) {
  char Value[32];
  const ssize_t Size = getxattr(Path.c_str(), "user.quenmire.plain-length", Value, sizeof Value);
  return Size < 0 ? "none" : std::string(Value, static_cast<std::size_t>(Size));
}

class CliRekey : public ::testing::TestWithParam<std::size_t> {};

// The result is the file nettle makes of the contents under the new key,
// under the same name, with the length, the permissions and the time kept.
TEST_P(CliRekey, GivesTheFileOfTheNewKeyUnderTheSameName) {
  TempFolder Folder;
  const std::string Contents = testing::RandomBytes(GetParam(), 50);
  WriteBytes(Folder / "old", OldKey);
  WriteBytes(Folder / "new", CliRekeyNewKey + "\n");
  WriteBytes(Folder / "a", Contents);
  ASSERT_EQ(RunCli({"encrypt", "--key-file", Folder / "old", Folder / "a"}).ExitCode, 0);
  ASSERT_EQ(chmod((Folder / "a.qnm").c_str(), 0640), 0);
  struct stat Before {};
  ASSERT_EQ(stat((Folder / "a.qnm").c_str(), &Before), 0);

  const CliRun Run = RunCli(
      {"rekey", "--key-file", Folder / "old", "--new-key-file", Folder / "new", Folder / "a.qnm"});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Run.Out, Folder / "a.qnm" + "\n");
  EXPECT_EQ(Run.Err, "");
  // Compared as a whole: a failure of a 4 MiB file prints no dump of it.
  EXPECT_TRUE(ReadBytes(Folder / "a.qnm") == ReferenceEncryptedFile(CliRekeyNewKey, Contents));
  EXPECT_EQ(RecordedLength(Folder / "a.qnm"), std::to_string(Contents.size()));
  struct stat After {};
  ASSERT_EQ(stat((Folder / "a.qnm").c_str(), &After), 0);
  EXPECT_EQ(After.st_mode & 07777, 0640u);
  EXPECT_EQ(After.st_mtim.tv_sec, Before.st_mtim.tv_sec);
  EXPECT_NE(After.st_ino, Before.st_ino);  // a new file took the name
  EXPECT_EQ(FolderNames(Folder.Path()), (std::vector<std::string>{"a.qnm", "new", "old"}));
}

INSTANTIATE_TEST_SUITE_P(Lengths, CliRekey,
                         ::testing::Values(0, 1, 13, 29, 4096, FilePiece - OldKey.size(), FilePiece,
                                           FilePiece + 17));

// Without the recorded length the padded contents carry over, and the new
// file records their length: it decrypts to what the old one did.
TEST(CliRekey, CarriesThePaddedContentsWhereNoLengthIsRecorded) {
  TempFolder Folder;
  const std::string Contents = testing::RandomBytes(100, 51);
  WriteBytes(Folder / "old", OldKey);
  WriteBytes(Folder / "new", CliRekeyNewKey);
  WriteBytes(Folder / "a.qnm", ReferenceEncryptedFile(OldKey, Contents));
  const std::string Padded = Contents + ZeroPadding(OldKey.size(), Contents.size());

  const CliRun Run = RunCli(
      {"rekey", "--key-file", Folder / "old", "--new-key-file", Folder / "new", Folder / "a.qnm"});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(ReadBytes(Folder / "a.qnm"), ReferenceEncryptedFile(CliRekeyNewKey, Padded));
  EXPECT_EQ(RecordedLength(Folder / "a.qnm"), std::to_string(Padded.size()));
}

struct RefusalCase {
  const char* Name;
  const char* File;    // in a folder with "a.qnm" (old key) and "plain"
  const char* OldKey;  // the old key file's contents
  const char* NewKey;
  const char* Message;
};

void PrintTo(const RefusalCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class CliRekeyRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CliRekeyRefusal, ChangesNothing) {
  const RefusalCase& Case = GetParam();
  TempFolder Folder;
  const std::string Encrypted = ReferenceEncryptedFile(OldKey, "contents");
  WriteBytes(Folder / "a.qnm", Encrypted);
  WriteBytes(Folder / "plain", "plain");
  WriteBytes(Folder / "old", Case.OldKey);
  WriteBytes(Folder / "new", Case.NewKey);
  const std::string Path = Folder / Case.File;
  const CliRun Run =
      RunCli({"rekey", "--key-file", Folder / "old", "--new-key-file", Folder / "new", Path});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_EQ(Run.Out, "");
  EXPECT_EQ(Run.Err, Path + ": " + Case.Message + "\n");
  EXPECT_EQ(ReadBytes(Folder / "a.qnm"), Encrypted);
  EXPECT_EQ(FolderNames(Folder.Path()), (std::vector<std::string>{"a.qnm", "new", "old", "plain"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliRekeyRefusal,
    ::testing::Values(
        RefusalCase{"WrongOldKey", "a.qnm", "olf", "new",
                    "Incorrect key or file not previously encrypted Process stopped"},
        RefusalCase{"NoNewKey", "a.qnm", "old", "", "Key required to encrypt!"},
        RefusalCase{"NewKeyTooLong", "a.qnm", "old", "0123456789abcdef0123456789abcdefX",
                    "Key too long: at most 32 characters!"},
        RefusalCase{"NotEncryptedName", "plain", "old", "new",
                    "It's not a encrypted file Process stoppedlain"},
        RefusalCase{"Missing", "b.qnm", "old", "new", "Incorrect or nonexistent filename!"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// On the terminal: the old key once, the new one twice, none of them shown.
TEST(CliRekeyTerminal, AsksForTheOldKeyOnceAndTheNewOneTwice) {
  TempFolder Folder;
  const std::string Contents = testing::RandomBytes(1000, 52);
  WriteBytes(Folder / "a.qnm", ReferenceEncryptedFile("Typed Old", Contents));
  const auto Run = testing::RunCliOnTerminal(
      {"rekey", Folder / "a.qnm"},
      {{"Old key: ", "Typed Old"}, {"New key: ", "Typed New"}, {"Repeat new key: ", "Typed New"}});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Output;
  EXPECT_EQ(Run.Output.find("Typed"), std::string::npos) << Run.Output;
  EXPECT_EQ(ReadBytes(Folder / "a.qnm"),
            ReferenceEncryptedFile("Typed New", Contents + ZeroPadding(9, Contents.size())));

  const auto Differ = testing::RunCliOnTerminal(
      {"rekey", Folder / "a.qnm"},
      {{"Old key: ", "Typed New"}, {"New key: ", "one"}, {"Repeat new key: ", "another"}});
  EXPECT_EQ(Differ.ExitCode, 1);
  EXPECT_NE(Differ.Output.find("the two keys differ; nothing was done"), std::string::npos);
}

}  // namespace
}  // namespace quenmire
