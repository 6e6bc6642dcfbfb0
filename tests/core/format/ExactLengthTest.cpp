// Decrypt gives back exactly the original: Encrypt records the plain length
// in an extended attribute of the encrypted file, Decrypt keeps that many
// bytes when the attribute is consistent, and the format's rule (contents
// followed by the zero padding) holds wherever the attribute is missing or
// wrong.

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "core/format/PlainLength.h"
#include "tests/core/InjectedCalls.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
using testing::ZeroPadding;

std::string Attribute(const std::string& Path) {
  char Value[64];
  const ssize_t Size = getxattr(Path.c_str(), PlainLengthAttribute, Value, sizeof Value);
  return Size < 0 ? "<none>" : std::string(Value, static_cast<std::size_t>(Size));
}

// Contents whose last bytes are zero are the hard case: only the recorded
// length tells them from the padding.
std::string ContentsOf(std::size_t Length, std::size_t TrailingZeros) {
  std::string Contents = testing::RandomBytes(Length, 31);
  for (std::size_t Index = 0; Index < Length; ++Index) {
    if (Contents[Index] == '\0') Contents[Index] = 'z';
  }
  for (std::size_t Index = Length - std::min(Length, TrailingZeros); Index < Length; ++Index) {
    Contents[Index] = '\0';
  }
  return Contents;
}

TEST(ExactLength, RoundTripsAroundBlockEdgesAndTrailingZerosAreByteIdentical) {
  const std::string Key = "seven k";  // 7 bytes: the edges fall inside the contents
  for (const std::size_t Length : {0, 1, 8, 9, 10, 24, 25, 26, 41, 100, 5000}) {
    for (const std::size_t Zeros : {0, 1, 15, 16, 17}) {
      if (Zeros > Length) continue;
      TempFolder Folder;
      const std::string Contents = ContentsOf(Length, Zeros);
      WriteBytes(Folder / "notes.txt", Contents);
      ASSERT_TRUE(EncryptFileWith(Folder / "notes.txt", Key, {}, SystemCalls(), 32).Succeeded());
      // The encrypted bytes are exactly the format's; the length sits beside them.
      EXPECT_EQ(ReadBytes(Folder / "notes.txt.qnm"),
                testing::ReferenceEncryptedFile(Key, Contents));
      EXPECT_EQ(Attribute(Folder / "notes.txt.qnm"), std::to_string(Length));
      ASSERT_TRUE(
          DecryptFileWith(Folder / "notes.txt.qnm", Key, {}, SystemCalls(), 32).Succeeded());
      EXPECT_EQ(ReadBytes(Folder / "notes.txt"), Contents)
          << Length << " bytes, " << Zeros << " of them zero at the end";
      EXPECT_EQ(Attribute(Folder / "notes.txt"), "<none>");
    }
  }
}

// A file copied without its attributes, or whose attribute does not fit what
// was decrypted, decrypts by the format's rule.
TEST(ExactLength, AMissingOrLyingAttributeGivesTheFormatsPaddedResult) {
  const std::string Key = "k";
  const std::string Contents = "ends in two zeros" + std::string(2, '\0');  // 19 bytes
  const std::string Padded = Contents + ZeroPadding(Key.size(), Contents.size());
  struct Case {
    const char* What;
    const char* Value;  // nullptr: no attribute at all
  };
  const Case Cases[] = {
      {"copied without attributes", nullptr},
      {"longer than what was decrypted", "40"},
      {"would cut a non-zero byte", "16"},
      {"not a number", "19 bytes"},
      {"empty", ""},
      {"a sign", "+19"},
  };
  for (const Case& C : Cases) {
    TempFolder Folder;
    WriteBytes(Folder / "data", Contents);
    ASSERT_TRUE(EncryptFile(Folder / "data", Key).Succeeded());
    const std::string Encrypted = Folder / "data.qnm";
    if (C.Value == nullptr) {
      ASSERT_EQ(removexattr(Encrypted.c_str(), PlainLengthAttribute), 0);
    } else {
      ASSERT_EQ(setxattr(Encrypted.c_str(), PlainLengthAttribute, C.Value, strlen(C.Value), 0), 0);
    }
    ASSERT_TRUE(DecryptFile(Encrypted, Key).Succeeded()) << C.What;
    EXPECT_EQ(ReadBytes(Folder / "data"), Padded) << C.What;
  }
  // The truthful value keeps the file's own zero bytes and drops the padding.
  TempFolder Folder;
  WriteBytes(Folder / "data", Contents);
  ASSERT_TRUE(EncryptFile(Folder / "data", Key).Succeeded());
  ASSERT_TRUE(DecryptFile(Folder / "data.qnm", Key).Succeeded());
  EXPECT_EQ(ReadBytes(Folder / "data"), Contents);
}

// Where the file system keeps no extended attributes, Encrypt still
// succeeds and Decrypt gives the padded result, without a word.
TEST(ExactLength, AFileSystemWithoutAttributesSilentlyGetsTheFormatsRule) {
  TempFolder Folder;
  const std::string Key = "no attributes";
  const std::string Contents = "plain text";
  WriteBytes(Folder / "data", Contents);
  FileSystemCalls Calls = SystemCalls();
  Calls.FSetXattr = [](int, const char*, const void*, size_t, int) {
    errno = EOPNOTSUPP;
    return -1;
  };
  Calls.FGetXattr = [](int, const char*, void*, size_t) -> ssize_t {
    errno = EOPNOTSUPP;
    return -1;
  };
  const CommandResult Encrypted = EncryptFileWith(Folder / "data", Key, {}, Calls);
  ASSERT_EQ(Encrypted.Status, CommandStatus::Encrypted) << Encrypted.Message;
  EXPECT_TRUE(Encrypted.Message.empty());
  EXPECT_EQ(Attribute(Folder / "data.qnm"), "<none>");
  const CommandResult Decrypted = DecryptFileWith(Folder / "data.qnm", Key, {}, Calls);
  ASSERT_EQ(Decrypted.Status, CommandStatus::Decrypted) << Decrypted.Message;
  EXPECT_TRUE(Decrypted.Message.empty());
  EXPECT_EQ(ReadBytes(Folder / "data"), Contents + ZeroPadding(Key.size(), Contents.size()));
}

// Cutting off the padding is a write like any other: its failure is
// reported and the encrypted file stays.
TEST(ExactLength, AFailureToCutThePaddingIsReportedAndLosesNothing) {
  TempFolder Folder;
  WriteBytes(Folder / "data", "short");
  ASSERT_TRUE(EncryptFile(Folder / "data", "key").Succeeded());
  const std::string Encrypted = ReadBytes(Folder / "data.qnm");
  FileSystemCalls Calls = SystemCalls();
  Calls.FTruncate = testing::FailOnce(Calls.FTruncate, testing::Always, EIO);
  const CommandResult Result = DecryptFileWith(Folder / "data.qnm", "key", {}, Calls);
  EXPECT_EQ(Result.Status, CommandStatus::Failed);
  EXPECT_NE(Result.Message.find(strerror(EIO)), std::string::npos) << Result.Message;
  EXPECT_EQ(testing::FolderNames(Folder.Path()), std::vector<std::string>{"data.qnm"});
  EXPECT_EQ(ReadBytes(Folder / "data.qnm"), Encrypted);
}

}  // namespace
}  // namespace quenmire
