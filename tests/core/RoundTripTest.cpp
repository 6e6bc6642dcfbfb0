#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "core/FileCommands.h"
#include "core/format/PlainLength.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
using testing::ZeroPadding;

// Key lengths and contents lengths around the block boundaries.
class RoundTrip : public ::testing::TestWithParam<std::tuple<int, int>> {};

// Exactly the contents while the encrypted file keeps its recorded length;
// without it, the contents followed by the format's zero padding.
TEST_P(RoundTrip, RestoresTheContentsExactlyOrFollowedByTheZeroPadding) {
  const auto [KeyLength, ContentLength] = GetParam();
  TempFolder Folder;
  std::string Key;
  for (int Index = 0; Index < KeyLength; ++Index) Key += static_cast<char>('!' + Index * 7 % 90);
  // Zero bytes inside and at the end must survive as they are.
  std::string Contents = testing::RandomBytes(static_cast<std::size_t>(ContentLength), 9);
  if (ContentLength > 2) Contents[1] = Contents[ContentLength - 1] = '\0';
  WriteBytes(Folder / "data", Contents);

  const CommandResult Encrypted = EncryptFile(Folder / "data", Key);
  ASSERT_EQ(Encrypted.Status, CommandStatus::Encrypted) << Encrypted.Message;
  const CommandResult Decrypted = DecryptFile(Encrypted.NewPath, Key);
  ASSERT_EQ(Decrypted.Status, CommandStatus::Decrypted) << Decrypted.Message;
  EXPECT_TRUE(Decrypted.Message.empty());
  EXPECT_EQ(Decrypted.NewPath, Folder / "data");
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"data"});
  EXPECT_EQ(ReadBytes(Folder / "data"), Contents);

  ASSERT_TRUE(EncryptFile(Folder / "data", Key).Succeeded());
  ASSERT_EQ(removexattr((Folder / "data.qnm").c_str(), PlainLengthAttribute), 0);
  ASSERT_TRUE(DecryptFile(Folder / "data.qnm", Key).Succeeded());
  EXPECT_EQ(ReadBytes(Folder / "data"), Contents + ZeroPadding(Key.size(), Contents.size()));
}

INSTANTIATE_TEST_SUITE_P(Lengths, RoundTrip,
                         ::testing::Combine(::testing::Values(1, 15, 16, 17, 32),
                                            ::testing::Values(0, 1, 15, 16, 17, 100)));

// An empty file under a key of 16 or 32 characters leaves nothing after the
// key: the empty file comes back under its name.
TEST(RoundTrip, RestoresAnEmptyFileWhenNothingFollowsTheKey) {
  for (const std::string& Key : {std::string(16, 'x'), std::string(32, 'y')}) {
    TempFolder Folder;
    WriteBytes(Folder / "empty", "");
    ASSERT_TRUE(EncryptFile(Folder / "empty", Key).Succeeded());
    EXPECT_EQ(ReadBytes(Folder / "empty.qnm").size(), Key.size());
    const CommandResult Decrypted = DecryptFile(Folder / "empty.qnm", Key);
    EXPECT_EQ(Decrypted.Status, CommandStatus::Decrypted) << Decrypted.Message;
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"empty"});
    EXPECT_EQ(ReadBytes(Folder / "empty"), "");
  }
}

TEST(RoundTrip, KeepsContentsThatHoldTheKeyText) {
  TempFolder Folder;
  const std::string Key = "needle";
  const std::string Contents = "needleneedle needle\0needle" + std::string("needle", 6);
  WriteBytes(Folder / "hay", Contents);
  ASSERT_TRUE(EncryptFile(Folder / "hay", Key).Succeeded());
  ASSERT_TRUE(DecryptFile(Folder / "hay.qnm", Key).Succeeded());
  EXPECT_EQ(ReadBytes(Folder / "hay"), Contents);
}

// Each decryption removes one layer, outer layer first, under its own key.
TEST(RoundTrip, PeelsADoubleEncryptionOneLayerAtATime) {
  TempFolder Folder;
  const std::string Contents = "two layers of Serpent";
  const std::string Inner = "inner";
  const std::string Outer = "outer key of 16.";  // whole blocks: the inner file stays exact
  WriteBytes(Folder / "doc", Contents);
  ASSERT_TRUE(EncryptFile(Folder / "doc", Inner).Succeeded());
  const std::string InnerFile = ReadBytes(Folder / "doc.qnm");
  const CommandResult Twice = EncryptFile(Folder / "doc.qnm", Outer);
  ASSERT_EQ(Twice.Status, CommandStatus::Encrypted);
  EXPECT_EQ(Twice.NewPath, Folder / "doc.qnm.qnm");

  EXPECT_EQ(DecryptFile(Folder / "doc.qnm.qnm", Inner).Status, CommandStatus::WrongKey);
  ASSERT_TRUE(DecryptFile(Folder / "doc.qnm.qnm", Outer).Succeeded());
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"doc.qnm"});
  EXPECT_EQ(ReadBytes(Folder / "doc.qnm"), InnerFile);
  // The restored inner file is a new file without the recorded length: the
  // format's rule gives the contents with their padding.
  ASSERT_TRUE(DecryptFile(Folder / "doc.qnm", Inner).Succeeded());
  EXPECT_EQ(ReadBytes(Folder / "doc"), Contents + ZeroPadding(Inner.size(), Contents.size()));
}

}  // namespace
}  // namespace quenmire
