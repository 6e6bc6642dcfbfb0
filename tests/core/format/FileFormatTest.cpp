/*
 * Checks that encryption writes exactly the format's bytes. Each parameterized case writes a file,
 * encrypts it, checks the renamed result and its length, and compares it with the reference
 * computation over the key's Windows-1252 bytes. Two further tests show that equal files under one
 * key give equal results, and that a file built by the reference decrypts to its contents followed
 * by the padding zeros.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/FileCommands.h"
#include "core/format/KeyText.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::ReadBytes;
using testing::ReferenceEncryptedFile;
using testing::TempFolder;
using testing::WriteBytes;
using testing::ZeroPadding;

// One parameter row; EncryptedLength is key bytes plus contents rounded up to 16, e.g. 6 + 11 = 17
// gives 32.
struct FormatCase {
  const char* Name;
  std::string Key;  // as typed, UTF-8
  std::string Contents;
  std::size_t EncryptedLength;
};

// Lets gtest name a failing case by its Name instead of dumping its bytes.
void PrintTo(const FormatCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class EncryptedFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EncryptedFormat, MatchesAnIndependentSerpentComputation) {
  const FormatCase& Case = GetParam();
  TempFolder Folder;
  const std::string Path = Folder / "file.bin";
  WriteBytes(Path, Case.Contents);

  const CommandResult Result = EncryptFile(Path, Case.Key);
  ASSERT_EQ(Result.Status, CommandStatus::Encrypted) << Result.Message;
  // The encrypted file takes the plain path plus ".qnm", and the plain file is gone.
  EXPECT_EQ(Result.NewPath, Path + ".qnm");
  EXPECT_TRUE(Result.Message.empty());
  EXPECT_EQ(testing::FolderNames(Folder.Path()), std::vector<std::string>{"file.bin.qnm"});

  const std::string Encrypted = ReadBytes(Result.NewPath);
  EXPECT_EQ(Encrypted.size(), Case.EncryptedLength);
  // Dereferences the conversion unchecked, so every key in the cases must be representable in
  // Windows-1252.
  EXPECT_EQ(Encrypted, ReferenceEncryptedFile(*KeyToWindows1252(Case.Key), Case.Contents));
}

INSTANTIATE_TEST_SUITE_P(
    Files, EncryptedFormat,
    ::testing::Values(
        // The lengths of the format: key, contents and zeros, in whole blocks.
        FormatCase{"EmptyFileOneCharacterKey", "k", "", 16},
        FormatCase{"SixAndTenFillOneBlock", "secret", "0123456789", 16},
        FormatCase{"SixAndElevenNeedTwo", "secret", "0123456789A", 32},
        FormatCase{"EmptyFileSixteenCharacterKey", "0123456789abcdef", "", 16},
        FormatCase{"EmptyFileLongestKey", std::string(32, 'K'), "", 32},
        FormatCase{"LongestKeyAndOneByte", std::string(32, 'K'), "x", 48},
        FormatCase{"ZeroBytesAndHighBytes", "key", std::string("\0\xFF\0\x80 \0", 6), 16},
        // A key beyond ASCII goes in as its Windows-1252 bytes.
        FormatCase{"Windows1252Key", "\xE2\x82\xAC\xC3\xBCr\xC3\xB6",
                   "Gr\xFC\xDF"
                   "e",
                   16},
        FormatCase{"SeveralBlocksOfRandomBytes", "a key of 17 chars", testing::RandomBytes(1000, 7),
                   1024},
        // Equal blocks of plaintext give equal blocks: no chaining.
        FormatCase{"RepeatedBlocks", "0123456789abcdef", std::string(64, 'A'), 80}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(EncryptedFormat, EqualFilesUnderOneKeyGiveEqualResults) {
  TempFolder Folder;
  WriteBytes(Folder / "one", "the same contents");
  WriteBytes(Folder / "two", "the same contents");
  ASSERT_TRUE(EncryptFile(Folder / "one", "key").Succeeded());
  ASSERT_TRUE(EncryptFile(Folder / "two", "key").Succeeded());
  // Same key and contents give byte-identical files, so nothing random or per-file enters the
  // output.
  EXPECT_EQ(ReadBytes(Folder / "one.qnm"), ReadBytes(Folder / "two.qnm"));
}

// A file made by another implementation of the format decrypts to its
// contents followed by the zeros that completed the last block.
TEST(EncryptedFormat, DecryptsAFileMadeIndependently) {
  TempFolder Folder;
  // Trailing zeros make 80 content bytes; with the 7-byte key, 87 rounds up to 96, leaving 9
  // padding zeros.
  const std::string Contents = testing::RandomBytes(77, 11) + std::string(3, '\0');
  const std::string Key = "\xC3\xA9t\xC3\xA9 key";  // "été key"
  const std::string KeyBytes = *KeyToWindows1252(Key);
  // Written directly, the file carries no recorded length, so decryption keeps the padding.
  WriteBytes(Folder / "made.dat.qnm", ReferenceEncryptedFile(KeyBytes, Contents));

  const CommandResult Result = DecryptFile(Folder / "made.dat.qnm", Key);
  ASSERT_EQ(Result.Status, CommandStatus::Decrypted) << Result.Message;
  EXPECT_EQ(Result.NewPath, Folder / "made.dat");
  EXPECT_EQ(testing::FolderNames(Folder.Path()), std::vector<std::string>{"made.dat"});
  EXPECT_EQ(ReadBytes(Folder / "made.dat"),
            Contents + ZeroPadding(KeyBytes.size(), Contents.size()));
}

}  // namespace
}  // namespace quenmire
