// EncryptString and DecryptString: padding, round trips, hexadecimal form,
// the Progress event and the progress display.

#include <stdexcept>

#include "tests/engine/EngineTestSupport.h"

namespace {

// Runs EncryptString or DecryptString and keeps every percent that Progress
// reported.
struct Outcome {
  // The string that EncryptString or DecryptString returned.
  std::string Result;
  // Every percent passed to Progress, in the order the calls came.
  std::vector<int> Reported;
};

Outcome Encrypt(clsSerpent& Engine, const std::string& Text, const std::string& Key,
                bool Hex = false) {
  Outcome R;
  // The handler appends each reported percent, so the test sees the order and count of the
  // reports.
  Engine.Progress = [&R](std::int16_t& Percent) { R.Reported.push_back(Percent); };
  R.Result = Engine.EncryptString(Text, Key, Hex);
  return R;
}

// Text is taken by value because DecryptString replaces its argument, and the caller's string then
// stays as it was.
Outcome Decrypt(clsSerpent& Engine, std::string Text, const std::string& Key, bool Hex = false) {
  Outcome R;
  Engine.Progress = [&R](std::int16_t& Percent) { R.Reported.push_back(Percent); };
  R.Result = Engine.DecryptString(Text, Key, Hex);
  return R;
}

std::string Repeat(const std::string& Piece, int Times) {
  std::string Text;
  for (int i = 0; i < Times; ++i) Text += Piece;
  return Text;
}

TEST(EncryptString, PadsToWholeBlocksAndRoundTrips) {
  struct Case {
    std::size_t Length;
    std::size_t Padded;
  };
  // Each case gives the length and its padded length: 0 still makes one 16-byte block, 16 stays
  // 16, 17 goes to 32 and 100 goes to 112 (seven blocks).
  for (const Case C : {Case{0, 16}, Case{1, 16}, Case{15, 16}, Case{16, 16}, Case{17, 32},
                       Case{32, 32}, Case{33, 48}, Case{100, 112}}) {
    clsSerpent Engine;
    std::string Text(C.Length, '\0');
    for (std::size_t i = 0; i < C.Length; ++i) Text[i] = static_cast<char>(i * 37 + 11);
    const std::string Cipher = Engine.EncryptString(Text, "key", false);
    ASSERT_EQ(Cipher.size(), C.Padded) << "length " << C.Length;
    std::string Input = Cipher;
    const std::string Plain = Engine.DecryptString(Input, "key", false);
    // Decryption keeps the padding, so 100 characters come back followed by 12 NULs.
    EXPECT_EQ(Plain, Text + std::string(C.Padded - C.Length, '\0')) << "length " << C.Length;
  }
}

TEST(EncryptString, EmptyTextIsOneBlockOfZerosReportedOnceAt100) {
  clsSerpent Engine;
  const Outcome Empty = Encrypt(Engine, "", "k");
  // Sixteen NULs are what the empty text pads to, so both calls encrypt the same block.
  const Outcome Zeros = Encrypt(Engine, std::string(16, '\0'), "k");
  EXPECT_EQ(Empty.Result.size(), 16u);
  EXPECT_EQ(Empty.Result, Zeros.Result);
  EXPECT_EQ(Empty.Reported, std::vector<int>{100});
}

TEST(EncryptString, BlocksAreIndependentAndKeysMatter) {
  clsSerpent Engine;
  const std::string Block(16, 'A');
  const std::string Twice = Engine.EncryptString(Block + Block, "key", false);
  // Equal blocks give equal ciphertexts at both positions, so no block depends on the one before
  // it.
  EXPECT_EQ(Twice.substr(0, 16), Twice.substr(16, 16));
  EXPECT_EQ(Engine.EncryptString(Block, "key", false), Twice.substr(0, 16));
  // A key differing in its last character gives a different ciphertext.
  EXPECT_NE(Engine.EncryptString(Block, "kez", false), Twice.substr(0, 16));
}

TEST(EncryptString, KeyIsItsFirst32CharactersZeroFilled) {
  clsSerpent Engine;
  const std::string Text = "some text with a NUL\0 inside";
  // Exactly 32 characters, so the "tail" added below lies past the part of the key that is used.
  const std::string Long32 = Repeat("0123456789abcdef", 2);
  EXPECT_EQ(Engine.EncryptString(Text, Long32, false),
            Engine.EncryptString(Text, Long32 + "tail", false));
  EXPECT_EQ(Engine.EncryptString(Text, "abc", false),
            Engine.EncryptString(Text, std::string("abc\0\0", 5), false));
  EXPECT_NE(Engine.EncryptString(Text, "abc", false), Engine.EncryptString(Text, "abd", false));
}

TEST(EncryptString, TextsAreByteStringsWithNulsAndHighBytes) {
  clsSerpent Engine;
  std::string Text;
  for (int i = 0; i < 256; ++i) Text.push_back(static_cast<char>(i));
  // The key itself holds NULs and bytes above 127.
  const std::string Key = Bytes({0, 255, 128, 0, 7});
  std::string Cipher = Engine.EncryptString(Text, Key, false);
  EXPECT_EQ(Engine.DecryptString(Cipher, Key, false), Text);  // 256 bytes: no padding
  EXPECT_NE(Engine.EncryptString(Text, Key, false),
            Engine.EncryptString(Text, Bytes({0, 255, 128, 0, 8}), false));
}

TEST(EncryptString, ProgressOverEightBlocksRoundsHalvesToEvenAndEndsAt100) {
  clsSerpent Engine;
  const Outcome Encrypted = Encrypt(Engine, std::string(128, 'x'), "key");
  // Block i reports i*100/8 rounded half to even: 12.5 gives 12, 37.5 gives 38, 62.5 gives 62; the
  // last encryption report is 100.
  EXPECT_EQ(Encrypted.Reported, (std::vector<int>{0, 12, 25, 38, 50, 62, 75, 100}));
  const Outcome Decrypted = Decrypt(Engine, Encrypted.Result, "key");
  // Decryption's last report stays at 87.5, rounded to 88; it is not replaced by 100.
  EXPECT_EQ(Decrypted.Reported, (std::vector<int>{0, 12, 25, 38, 50, 62, 75, 88}));
}

// One report per block, in block order, whether the blocks are processed
// several side by side or the last ones alone.
TEST(Progress, OneReportPerBlockInOrderForOddAndEvenCounts) {
  struct Case {
    std::size_t Length;
    std::vector<int> Encrypting;  // the encryption of Length characters
    std::vector<int> Decrypting;  // the decryption of Length characters
  };
  // The decryption percent is the block's start over the text length: for 56 characters, 16/56
  // gives 29, 32/56 gives 57 and 48/56 gives 86, while encryption pads to 64 and reports quarters.
  const Case Cases[] = {
      {16, {100}, {0}},
      {32, {0, 100}, {0, 50}},
      {48, {0, 33, 100}, {0, 33, 67}},
      {64, {0, 25, 50, 100}, {0, 25, 50, 75}},
      {80, {0, 20, 40, 60, 100}, {0, 20, 40, 60, 80}},
      {56, {0, 25, 50, 100}, {0, 29, 57, 86}},  // the decryption's last block is partial
  };
  for (const Case& C : Cases) {
    clsSerpent Engine;
    const std::string Text(C.Length, 'q');
    // A fresh engine for each case; the decryption is fed the plaintext, since only its reports
    // are checked.
    EXPECT_EQ(Encrypt(Engine, Text, "key").Reported, C.Encrypting) << C.Length;
    EXPECT_EQ(Decrypt(Engine, Text, "key").Reported, C.Decrypting) << C.Length;
  }
}

TEST(DecryptString, SingleBlockReportsOnlyZero) {
  clsSerpent Engine;
  // A single block reports only its start, 0.
  EXPECT_EQ(Decrypt(Engine, std::string(16, 'c'), "key").Reported, std::vector<int>{0});
}

TEST(DecryptString, EmptyTextGivesEmptyResultWithoutProgressOrDisplay) {
  ProgressRecorder Display;
  Display.SwitchOn = true;
  // The engine is given the display, which is switched on, so any display update would be
  // recorded.
  clsSerpent Engine(&Display);
  const Outcome R = Decrypt(Engine, "", "key");
  EXPECT_EQ(R.Result, "");
  EXPECT_TRUE(R.Reported.empty());
  EXPECT_TRUE(Display.BarValues.empty());
  // Not even DoEvents runs for an empty text.
  EXPECT_EQ(Display.EventRuns, 0);
}

// The key test decrypts the first 40 characters of a file: two whole blocks
// and a partial third one.
TEST(DecryptString, FortyCharactersGiveThreeBlocksAndFortyCharacters) {
  clsSerpent Engine;
  // These 58 characters pad to 64, four blocks.
  const std::string Plain = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv";
  const std::string Cipher = Engine.EncryptString(Plain, "the key", false);
  // 40 characters give reports at 0, 16/40 = 40 and 32/40 = 80.
  const Outcome R = Decrypt(Engine, Cipher.substr(0, 40), "the key");
  EXPECT_EQ(R.Reported, (std::vector<int>{0, 40, 80}));
  // The result keeps the input's 40 characters; it is not padded to 48.
  ASSERT_EQ(R.Result.size(), 40u);
  // Only the two whole blocks are compared; the partial third block decrypts to other bytes.
  EXPECT_EQ(R.Result.substr(0, 32), Plain.substr(0, 32));
  EXPECT_EQ(Decrypt(Engine, Cipher.substr(0, 32), "the key").Result, Plain.substr(0, 32));
}

// The partial last block keeps the previous block's bytes past the end of the
// text, so its first bytes decrypt like the second block with the first
// eight bytes replaced.
TEST(DecryptString, PartialLastBlockReusesThePreviousBlocksTail) {
  clsSerpent Engine;
  const std::string Cipher = Engine.EncryptString(std::string(48, 'p'), "k", false);
  const std::string Partial = Cipher.substr(0, 40);
  // 48 bytes: the two whole blocks, the partial block's 8 bytes, then bytes 24 to 31, which are
  // the second block's last eight bytes.
  const std::string Composed = Cipher.substr(0, 32) + Cipher.substr(32, 8) + Cipher.substr(24, 8);
  // The composed text's third block is what the partial block is decrypted as, so its first 40
  // characters are the expected result.
  const std::string Expected = Decrypt(Engine, Composed, "k").Result.substr(0, 40);
  EXPECT_EQ(Decrypt(Engine, Partial, "k").Result, Expected);
}

TEST(DecryptString, WithWrongKeyGivesOtherBytesOfTheSameLength) {
  clsSerpent Engine;
  const std::string Cipher = Engine.EncryptString("attack at dawn!!", "right", false);
  const std::string Wrong = Decrypt(Engine, Cipher, "wrong").Result;
  // A wrong key still gives a result of the ciphertext's length.
  EXPECT_EQ(Wrong.size(), 16u);
  EXPECT_NE(Wrong, "attack at dawn!!");
}

TEST(HexForm, EncryptsToUpperCaseDigitsAndDecryptsBack) {
  clsSerpent Engine;
  // 17 bytes pad to 32, which makes 64 hexadecimal digits.
  const std::string Text = Bytes({65, 10, 255, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
  const std::string Plain = Engine.EncryptString(Text, "key", false);
  const std::string Hex = Engine.EncryptString(Text, "key", true);
  ASSERT_EQ(Hex.size(), 64u);
  EXPECT_EQ(Hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  clsSerpentTestAccess Access(Engine);
  // The hexadecimal form is the binary ciphertext passed through TextToHex.
  EXPECT_EQ(Hex, Access.TextToHex(Plain));

  std::string HexInput = Hex;
  std::string PlainInput = Plain;
  const std::string FromHex = Engine.DecryptString(HexInput, "key", true);
  EXPECT_EQ(FromHex, Engine.DecryptString(PlainInput, "key", false));
  // The 17 input bytes followed by 15 padding NULs.
  EXPECT_EQ(FromHex, Text + std::string(15, '\0'));
  EXPECT_EQ(HexInput, Plain);  // the caller's text is replaced by its decoded form
  EXPECT_EQ(PlainInput, Plain);
}

TEST(ProgressDisplay, EncryptionUpdatesBarAndLabelAndRunsEventsEveryBlock) {
  ProgressRecorder Display;
  clsSerpent Engine(&Display);
  Engine.EncryptString(std::string(64, 'a'), "key", false);
  // Four blocks give 0, 25 and 50, then the last block's report is shown as 100.
  EXPECT_EQ(Display.BarValues, (std::vector<int>{0, 25, 50, 100}));
  EXPECT_EQ(Display.LabelTexts, (std::vector<std::string>{"0 %", "25 %", "50 %", "100 %"}));
  // DoEvents runs once per block.
  EXPECT_EQ(Display.EventRuns, 4);
}

TEST(ProgressDisplay, DecryptionShowsOnlyWhenTheSwitchIsOnButAlwaysRunsEvents) {
  clsSerpent Encryptor;
  const std::string Cipher = Encryptor.EncryptString(std::string(48, 'a'), "key", false);
  for (const bool SwitchOn : {false, true}) {
    ProgressRecorder Display;
    Display.SwitchOn = SwitchOn;
    clsSerpent Engine(&Display);
    std::string Input = Cipher;
    Engine.DecryptString(Input, "key", false);
    // DoEvents runs for all three blocks whether or not the switch is on.
    EXPECT_EQ(Display.EventRuns, 3);
    if (SwitchOn) {
      // 16/48 = 33.3 gives 33 and 32/48 = 66.7 gives 67.
      EXPECT_EQ(Display.BarValues, (std::vector<int>{0, 33, 67}));
      EXPECT_EQ(Display.LabelTexts, (std::vector<std::string>{"0 %", "33 %", "67 %"}));
    } else {
      EXPECT_TRUE(Display.BarValues.empty());
      EXPECT_TRUE(Display.LabelTexts.empty());
    }
  }
}

// 1600 bytes: the last block starts at 99 %; the label then reads "100 %"
// while the bar stays at 99.
TEST(ProgressDisplay, LabelShowing99IsReplacedBy100) {
  ProgressRecorder Display;
  Display.SwitchOn = true;
  clsSerpent Engine(&Display);
  // 100 blocks; the last one starts at 1584 of 1600 bytes, 99 %.
  std::string Input(1600, 'z');
  Engine.DecryptString(Input, "key", false);
  // One bar value per block.
  ASSERT_EQ(Display.BarValues.size(), 100u);
  EXPECT_EQ(Display.BarValues.back(), 99);
  EXPECT_EQ(Display.Label, "100 %");
  // The label showed "99 %" before it was replaced by "100 %".
  EXPECT_EQ(Display.LabelTexts[Display.LabelTexts.size() - 2], "99 %");
}

TEST(ProgressDisplay, ShowsThePercentAsLeftByTheProgressHandler) {
  ProgressRecorder Display;
  clsSerpent Engine(&Display);
  // The handler halves the percent in place, and the display shows the halved value: 100 becomes
  // 50.
  Engine.Progress = [](std::int16_t& Percent) { Percent = static_cast<std::int16_t>(Percent / 2); };
  Engine.EncryptString(std::string(32, 'a'), "key", false);
  EXPECT_EQ(Display.BarValues, (std::vector<int>{0, 50}));
  EXPECT_EQ(Display.LabelTexts, (std::vector<std::string>{"0 %", "50 %"}));
}

// A window closed in the middle of a command abandons it: the exception from
// the display passes through the engine.
TEST(ProgressDisplay, ExceptionFromEventsAbandonsTheCall) {
  // DoEvents throws on its second call, that is, during the second block.
  ClosingDisplay Display(2);
  clsSerpent Engine(&Display);
  EXPECT_THROW(Engine.EncryptString(std::string(64, 'a'), "key", false), std::runtime_error);
  // The call ended at the throw, so no third or fourth block ran DoEvents.
  EXPECT_EQ(Display.EventRuns, 2);
  // The engine stays usable afterwards.
  clsSerpent Plain;
  // Starting the count at 100 means the counter never reaches 2 again, so the next call runs to
  // the end.
  Display.EventRuns = 100;
  // The result matches a fresh engine's, so the abandoned call left nothing behind that changes
  // later results.
  EXPECT_EQ(Engine.EncryptString("abc", "key", false), Plain.EncryptString("abc", "key", false));
}

// An exception from the report of any block of a group ends the call at
// once: no later block is reported.
TEST(ProgressDisplay, ExceptionFromAnyBlockOfAGroupStopsTheReports) {
  // 80 characters are five blocks, so every block is tried as the one whose DoEvents throws.
  for (const int ThrowAt : {1, 2, 3, 4, 5}) {
    ClosingDisplay Display(ThrowAt);
    clsSerpent Engine(&Display);
    int Reports = 0;
    Engine.Progress = [&Reports](std::int16_t&) { ++Reports; };
    std::string Cipher(80, 'c');
    EXPECT_THROW(Engine.DecryptString(Cipher, "key", false), std::runtime_error) << ThrowAt;
    // Progress ran for the block that threw but for no later block.
    EXPECT_EQ(Reports, ThrowAt);
    EXPECT_EQ(Display.EventRuns, ThrowAt);
  }
}

}  // namespace
