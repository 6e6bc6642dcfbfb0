// cat and the "-" filters: bytes compared with nettle's encryption, the key
// tested before any output, and every failure reported with nothing lost.

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <string>
#include <vector>

#include "tests/cli/CliProcess.h"
#include "tests/cli/CliStreams.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::ReferenceEncryptedFile;
using testing::TempFolder;
using testing::WriteBytes;
using testing::ZeroPadding;

const std::string CliStreamKey = "filter key";  // 10 characters, one byte each
// The stream commands read and cipher 4 MiB at a time: the lengths below
// cross that boundary, for every command.
constexpr std::size_t Piece = std::size_t{4} << 20;

class CliFilter : public ::testing::TestWithParam<std::size_t> {};

// encrypt - gives the format's bytes; decrypt - gives them back with the
// format's padding (a stream carries no length).
TEST_P(CliFilter, EncryptsAndDecryptsStandardInputLikeNettle) {
  TempFolder Folder;
  const std::string Contents = testing::RandomBytes(GetParam(), 40);
  WriteBytes(Folder / "key", CliStreamKey + "\n");
  WriteBytes(Folder / "plain", Contents);

  const auto Encrypt = testing::RunCliWithFiles({"encrypt", "--key-file", Folder / "key", "-"},
                                                Folder / "plain", Folder / "out.qnm");
  EXPECT_EQ(Encrypt.ExitCode, 0) << Encrypt.Err;
  EXPECT_EQ(Encrypt.Err, "");
  // Compared as a whole: a failure prints no dump of megabytes.
  ASSERT_TRUE(ReadBytes(Folder / "out.qnm") == ReferenceEncryptedFile(CliStreamKey, Contents));

  const auto Decrypt = testing::RunCliWithFiles({"decrypt", "--key-file", Folder / "key", "-"},
                                                Folder / "out.qnm", Folder / "back");
  EXPECT_EQ(Decrypt.ExitCode, 0) << Decrypt.Err;
  EXPECT_TRUE(ReadBytes(Folder / "back") ==
              Contents + ZeroPadding(CliStreamKey.size(), Contents.size()));
  // Nothing else was made.
  EXPECT_EQ(FolderNames(Folder.Path()),
            (std::vector<std::string>{"back", "key", "out.qnm", "plain"}));
}

INSTANTIATE_TEST_SUITE_P(Lengths, CliFilter,
                         ::testing::Values(0, 1, 6, 16 - 10 + 16, Piece - 10, Piece - 10 + 1, Piece,
                                           2 * Piece + 5));

struct RefusedInput {
  const char* Name;
  std::string Input;  // in place of the encrypted file
  const char* Message;
};

void PrintTo(const RefusedInput& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class CliFilterRefusal : public ::testing::TestWithParam<RefusedInput> {};

TEST_P(CliFilterRefusal, SaysWhyAndExitsWithOne) {
  TempFolder Folder;
  WriteBytes(Folder / "key", CliStreamKey);
  WriteBytes(Folder / "in", GetParam().Input);
  const auto Run = testing::RunCliWithFiles({"decrypt", "--key-file", Folder / "key", "-"},
                                            Folder / "in", Folder / "out");
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_EQ(Run.Err, std::string("-: ") + GetParam().Message + "\n");
}

const std::string Encrypted = ReferenceEncryptedFile(CliStreamKey, testing::RandomBytes(5000, 41));

INSTANTIATE_TEST_SUITE_P(
    Inputs, CliFilterRefusal,
    ::testing::Values(
        RefusedInput{"Empty", "",
                     "Standard input is empty: there is nothing to decrypt. Nothing was written."},
        RefusedInput{"OtherKey", ReferenceEncryptedFile("other key", "contents"),
                     "Incorrect key or file not previously encrypted Process stopped"},
        RefusedInput{"EndsInsideABlock", Encrypted.substr(0, Encrypted.size() - 5),
                     "Standard input ended inside a 16-byte block: it is not a whole encrypted "
                     "file. What came before that block was written."}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// An input cut inside a block after several pieces: what came before the
// piece that holds the cut is written, decrypted, and nothing of that piece.
TEST(CliFilter, WritesThePiecesBeforeAnInputCutInsideABlock) {
  TempFolder Folder;
  const std::string Contents = testing::RandomBytes(2 * Piece + 100, 45);
  const std::string Whole = ReferenceEncryptedFile(CliStreamKey, Contents);
  WriteBytes(Folder / "key", CliStreamKey);
  WriteBytes(Folder / "in", Whole.substr(0, Whole.size() - 5));
  const auto Run = testing::RunCliWithFiles({"decrypt", "--key-file", Folder / "key", "-"},
                                            Folder / "in", Folder / "out");
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_NE(Run.Err.find("ended inside a 16-byte block"), std::string::npos) << Run.Err;
  // Two whole pieces of the text, less the key at its start.
  EXPECT_TRUE(ReadBytes(Folder / "out") == Contents.substr(0, 2 * Piece - CliStreamKey.size()))
      << ReadBytes(Folder / "out").size() << " bytes written";
}

// A wrong key is refused before anything is written.
TEST(CliFilter, WritesNothingUnderAWrongKey) {
  TempFolder Folder;
  WriteBytes(Folder / "key", CliStreamKey);
  WriteBytes(Folder / "in", ReferenceEncryptedFile("other key", testing::RandomBytes(3000, 42)));
  const auto Run = testing::RunCliWithFiles({"decrypt", "--key-file", Folder / "key", "-"},
                                            Folder / "in", Folder / "out");
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_EQ(ReadBytes(Folder / "out"), "");
}

// Standard input that is a terminal is refused before a key is asked for.
TEST(CliFilter, RefusesATerminalAsStandardInput) {
  for (const char* Verb : {"encrypt", "decrypt"}) {
    const auto Run = testing::RunCliOnTerminal({Verb, "-"}, {});
    EXPECT_EQ(Run.ExitCode, 2) << Verb;
    EXPECT_NE(Run.Output.find("standard input is a terminal"), std::string::npos) << Run.Output;
    EXPECT_EQ(Run.Output.find("Key: "), std::string::npos) << Run.Output;
  }
}

// A reader that has gone away is a write error: a message and status 1, not
// a silent death by SIGPIPE; the files read are untouched.
TEST(CliFilter, ReportsAClosedStandardOutput) {
  TempFolder Folder;
  const std::string Contents = testing::RandomBytes(300000, 43);
  WriteBytes(Folder / "key", CliStreamKey);
  WriteBytes(Folder / "plain", Contents);
  WriteBytes(Folder / "a.qnm", ReferenceEncryptedFile(CliStreamKey, Contents));
  const std::vector<std::vector<std::string>> Commands = {
      {"encrypt", "--key-file", Folder / "key", "-"},
      {"decrypt", "--key-file", Folder / "key", "-"},
      {"cat", "--key-file", Folder / "key", Folder / "a.qnm"}};
  for (const auto& Arguments : Commands) {
    const std::string Input = Arguments[0] == "decrypt" ? Folder / "a.qnm" : Folder / "plain";
    const auto Run = testing::RunCliIntoClosedPipe(Arguments, Input);
    EXPECT_EQ(Run.ExitCode, 1) << Arguments[0];
    EXPECT_NE(Run.Err.find("Cannot write to standard output: Broken pipe."), std::string::npos)
        << Run.Err;
  }
  EXPECT_EQ(ReadBytes(Folder / "a.qnm"), ReferenceEncryptedFile(CliStreamKey, Contents));
  EXPECT_EQ(ReadBytes(Folder / "plain"), Contents);
  EXPECT_EQ(FolderNames(Folder.Path()), (std::vector<std::string>{"a.qnm", "key", "plain"}));
}

struct CatCase {
  const char* Name;
  std::size_t Length;
  bool Attribute;  // the plain length recorded on the file
};

void PrintTo(const CatCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class CliCat : public ::testing::TestWithParam<CatCase> {};

// cat shows the exact contents where the length is recorded, the padded
// contents where it is not, and writes nothing to disk.
TEST_P(CliCat, ShowsTheContentsAndLeavesTheFolderAlone) {
  const CatCase& Case = GetParam();
  TempFolder Folder;
  const std::string Contents = testing::RandomBytes(Case.Length, 44);
  WriteBytes(Folder / "key", CliStreamKey);
  WriteBytes(Folder / "a", Contents);
  ASSERT_EQ(testing::RunCli({"encrypt", "-q", "--key-file", Folder / "key", Folder / "a"}).ExitCode,
            0);
  ASSERT_TRUE(ReadBytes(Folder / "a.qnm") == ReferenceEncryptedFile(CliStreamKey, Contents));
  if (!Case.Attribute) {
    ASSERT_EQ(removexattr((Folder / "a.qnm").c_str(), "user.quenmire.plain-length"), 0);
  }
  const std::vector<std::string> Before = FolderNames(Folder.Path());

  const testing::CliRun Shown =
      testing::RunCli({"cat", "--key-file", Folder / "key", Folder / "a.qnm"});
  EXPECT_EQ(Shown.ExitCode, 0) << Shown.Err;
  EXPECT_EQ(Shown.Err, "");
  EXPECT_TRUE(
      Shown.Out ==
      (Case.Attribute ? Contents : Contents + ZeroPadding(CliStreamKey.size(), Contents.size())))
      << Shown.Out.size() << " bytes shown";
  EXPECT_EQ(FolderNames(Folder.Path()), Before);
  EXPECT_TRUE(ReadBytes(Folder / "a.qnm") == ReferenceEncryptedFile(CliStreamKey, Contents));
}

INSTANTIATE_TEST_SUITE_P(
    Files, CliCat,
    ::testing::Values(CatCase{"Empty", 0, true}, CatCase{"OneByte", 1, true},
                      CatCase{"PaddedBlock", 37, true}, CatCase{"WithoutLength", 37, false},
                      CatCase{"OnePieceExactly", Piece - 10, true},
                      CatCase{"SeveralPieces", 2 * Piece + 5, true},
                      CatCase{"SeveralPiecesWithoutLength", Piece + 37, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Several files in a row; a refused one says why and the others still show.
TEST(CliCat, GoesOnAfterAFileItRefuses) {
  TempFolder Folder;
  WriteBytes(Folder / "key", CliStreamKey);
  WriteBytes(Folder / "one.qnm", ReferenceEncryptedFile(CliStreamKey, "first"));
  WriteBytes(Folder / "wrong.qnm", ReferenceEncryptedFile("other", "hidden"));
  WriteBytes(Folder / "plain", "plain");
  WriteBytes(Folder / "two.qnm", ReferenceEncryptedFile(CliStreamKey, "second"));
  const testing::CliRun Run =
      testing::RunCli({"cat", "--key-file", Folder / "key", Folder / "one.qnm",
                       Folder / "wrong.qnm", Folder / "plain", Folder / "two.qnm"});
  EXPECT_EQ(Run.ExitCode, 1);
  // No length recorded: the padded contents.
  EXPECT_EQ(Run.Out, "first" + ZeroPadding(CliStreamKey.size(), 5) + "second" +
                         ZeroPadding(CliStreamKey.size(), 6));
  EXPECT_EQ(Run.Err, Folder / "wrong.qnm" +
                         ": Incorrect key or file not previously encrypted Process stopped\n" +
                         Folder / "plain" + ": It's not a encrypted file Process stoppedlain\n");
}

}  // namespace
}  // namespace quenmire
