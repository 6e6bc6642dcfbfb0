/*
 * Tests the CommandHooks calls made while encrypting and decrypting: how often AboutToRead runs,
 * the on/off sequence of SetFullDecryption, and the progress texts shown on a RecordingDisplay. A
 * wrong key reads the file once but never starts the full decryption, and an exception thrown from
 * the display passes through and leaves the files as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FileCommands.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::RecordingDisplay;
using testing::TempFolder;
using testing::WriteBytes;

struct Recorder {
  RecordingDisplay Display;
  int Reads = 0;
  std::vector<bool> Switches;
  // The hooks capture this, so the Recorder must stay alive and in place for as long as the
  // command runs.
  CommandHooks Hooks() {
    CommandHooks Result;
    Result.Display = &Display;
    Result.AboutToRead = [this] { ++Reads; };
    // Each switch is recorded and also passed on to the display's Switch field.
    Result.SetFullDecryption = [this](bool On) {
      Switches.push_back(On);
      Display.Switch = On;
    };
    return Result;
  }
};

TEST(CommandHooks, ShowProgressOfEncryptionAndOfTheFullDecryptionOnly) {
  TempFolder Folder;
  WriteBytes(Folder / "a", testing::RandomBytes(200, 4));

  Recorder Encrypting;
  ASSERT_TRUE(EncryptFile(Folder / "a", "key", Encrypting.Hooks()).Succeeded());
  EXPECT_EQ(Encrypting.Reads, 1);
  // Encryption never calls SetFullDecryption.
  EXPECT_TRUE(Encrypting.Switches.empty());
  ASSERT_FALSE(Encrypting.Display.Texts.empty());
  EXPECT_EQ(Encrypting.Display.Texts.back(), "100 %");

  // The probe shows nothing; the full decryption shows every block (13 here).
  Recorder Decrypting;
  ASSERT_TRUE(DecryptFile(Folder / "a.qnm", "key", Decrypting.Hooks()).Succeeded());
  EXPECT_EQ(Decrypting.Reads, 1);
  // The full decryption is switched on and off exactly once.
  EXPECT_EQ(Decrypting.Switches, (std::vector<bool>{true, false}));
  EXPECT_EQ(Decrypting.Display.Texts.size(), 13u);
  EXPECT_EQ(Decrypting.Display.Texts.front(), "0 %");
}

TEST(CommandHooks, AWrongKeyReadsTheFileButNeverStartsTheFullDecryption) {
  TempFolder Folder;
  WriteBytes(Folder / "a", "contents");
  ASSERT_TRUE(EncryptFile(Folder / "a", "key").Succeeded());
  Recorder Decrypting;
  EXPECT_EQ(DecryptFile(Folder / "a.qnm", "other", Decrypting.Hooks()).Status,
            CommandStatus::WrongKey);
  EXPECT_EQ(Decrypting.Reads, 1);
  EXPECT_TRUE(Decrypting.Switches.empty());
  // With a wrong key nothing is shown at all.
  EXPECT_TRUE(Decrypting.Display.Texts.empty());
}

// The window abandons a command by throwing from its event pump: the
// exception passes through and the file stays as it was.
TEST(CommandHooks, AnAbandonedCommandLeavesTheFileAlone) {
  TempFolder Folder;
  const std::string Contents = testing::RandomBytes(300, 8);
  WriteBytes(Folder / "a", Contents);

  Recorder Encrypting;
  // ThrowAtEvent makes the display throw RecordingDisplay::Abandoned at that event, partway
  // through the command.
  Encrypting.Display.ThrowAtEvent = 5;
  EXPECT_THROW(EncryptFile(Folder / "a", "key", Encrypting.Hooks()), RecordingDisplay::Abandoned);
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"a"});
  EXPECT_EQ(ReadBytes(Folder / "a"), Contents);

  ASSERT_TRUE(EncryptFile(Folder / "a", "key").Succeeded());
  const std::string Encrypted = ReadBytes(Folder / "a.qnm");
  Recorder Decrypting;
  Decrypting.Display.ThrowAtEvent = 10;  // the probe runs 3 blocks: this is the full decryption
  EXPECT_THROW(DecryptFile(Folder / "a.qnm", "key", Decrypting.Hooks()),
               RecordingDisplay::Abandoned);
  // Even when abandoned, the full decryption is switched off again while the exception passes
  // through.
  EXPECT_EQ(Decrypting.Switches, (std::vector<bool>{true, false}));
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"a.qnm"});
  EXPECT_EQ(ReadBytes(Folder / "a.qnm"), Encrypted);
}

}  // namespace
}  // namespace quenmire
