// The commands read, cipher and write a file piece by piece. Tiny pieces
// through the chunk-size seam put piece edges everywhere: the bytes on disk
// must be those of the format (nettle), and the progress reports those the
// engine gives for the whole text at once.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "engine/ThreadStart.h"
#include "engine/clsSerpent.h"
#include "tests/support/FailingStarts.h"
#include "tests/support/NettleReference.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::RecordingDisplay;
using testing::TempFolder;
using testing::WriteBytes;

CommandHooks HooksFor(RecordingDisplay& Display) {
  CommandHooks Hooks;
  Hooks.Display = &Display;
  Hooks.SetFullDecryption = [&Display](bool On) { Display.Switch = On; };
  return Hooks;
}

// Chunk size, file length, key.
using StreamCase = std::tuple<std::size_t, std::size_t, std::string>;

class PieceEdges : public ::testing::TestWithParam<StreamCase> {};

TEST_P(PieceEdges, GiveTheFormatsBytesAndTheWholeTextsReports) {
  const auto& [Chunk, Length, Key] = GetParam();
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(Length, static_cast<unsigned>(Length + Chunk));
  WriteBytes(Folder / "f", Plain);

  RecordingDisplay Encrypting;
  const CommandResult Encrypted =
      EncryptFileWith(Folder / "f", Key, HooksFor(Encrypting), SystemCalls(), Chunk);
  ASSERT_EQ(Encrypted.Status, CommandStatus::Encrypted) << Encrypted.Message;
  const std::string Cipher = ReadBytes(Folder / "f.qnm");
  EXPECT_EQ(Cipher, testing::ReferenceEncryptedFile(Key, Plain));

  RecordingDisplay WholeEncrypt;
  clsSerpent Whole(&WholeEncrypt);
  Whole.EncryptString(Key + Plain, Key, false);
  EXPECT_EQ(Encrypting.Texts, WholeEncrypt.Texts);
  EXPECT_EQ(Encrypting.Bars, WholeEncrypt.Bars);
  EXPECT_EQ(Encrypting.Events, WholeEncrypt.Events);

  RecordingDisplay Decrypting;
  const CommandResult Decrypted =
      DecryptFileWith(Folder / "f.qnm", Key, HooksFor(Decrypting), SystemCalls(), Chunk);
  ASSERT_EQ(Decrypted.Status, CommandStatus::Decrypted) << Decrypted.Message;
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"f"});
  EXPECT_EQ(ReadBytes(Folder / "f"), Plain);  // exactly: the plain length is recorded

  // The probe shows nothing; the full decryption as the whole text would.
  RecordingDisplay WholeDecrypt;
  WholeDecrypt.Switch = true;
  clsSerpent WholeDecryptor(&WholeDecrypt);
  std::string CipherText = Cipher;
  WholeDecryptor.DecryptString(CipherText, Key, false);
  EXPECT_EQ(Decrypting.Texts, WholeDecrypt.Texts);
  EXPECT_EQ(Decrypting.Bars, WholeDecrypt.Bars);
  // Events: 3 for the probe's blocks (fewer for a shorter file), then the full run.
  const int ProbeBlocks = static_cast<int>((std::min<std::size_t>(Cipher.size(), 40) + 15) / 16);
  EXPECT_EQ(Decrypting.Events, ProbeBlocks + WholeDecrypt.Events);
}

std::vector<std::size_t> LengthsAround(std::size_t Chunk, std::size_t KeyLength) {
  std::vector<std::size_t> Lengths = {0, 1, 15, 16, 17, 40};
  for (const std::size_t Edge : {Chunk, 2 * Chunk, 3 * Chunk}) {
    // Key and contents together end just before, at and after a piece edge.
    for (const std::size_t Near : {Edge - 1, Edge, Edge + 1}) {
      if (Near >= KeyLength) Lengths.push_back(Near - KeyLength);
    }
  }
  return Lengths;
}

std::vector<StreamCase> Cases() {
  std::vector<StreamCase> All;
  for (const std::size_t Chunk : {16, 32, 48, 100}) {
    for (const std::string& Key : {std::string("k"), std::string("sixteen-char-key"),
                                   std::string(32, 'K'), std::string("seven k")}) {
      for (const std::size_t Length : LengthsAround(Chunk / 16 * 16, Key.size())) {
        All.emplace_back(Chunk, Length, Key);
      }
    }
  }
  return All;
}

INSTANTIATE_TEST_SUITE_P(Chunks, PieceEdges, ::testing::ValuesIn(Cases()), [](const auto& Info) {
  return "Chunk" + std::to_string(std::get<0>(Info.param)) + "Length" +
         std::to_string(std::get<1>(Info.param)) + "Key" +
         std::to_string(std::get<2>(Info.param).size()) + "_" + std::to_string(Info.index);
});

// The worker count changes neither the bytes nor the reports, and an
// abandon from the display stops the command with several workers too.
TEST(StreamWorkers, GiveTheSameBytesAndReportsAsOne) {
  const std::string Key = "workers";
  const std::string Plain = testing::RandomBytes(5000, 12);
  std::vector<std::vector<std::string>> Texts;
  for (const unsigned Workers : {1u, 2u, 3u, 0u}) {
    TempFolder Folder;
    WriteBytes(Folder / "f", Plain);
    RecordingDisplay Encrypting;
    CommandHooks Hooks = HooksFor(Encrypting);
    Hooks.Workers = Workers;
    ASSERT_TRUE(EncryptFileWith(Folder / "f", Key, Hooks, SystemCalls(), 1024).Succeeded());
    EXPECT_EQ(ReadBytes(Folder / "f.qnm"), testing::ReferenceEncryptedFile(Key, Plain))
        << Workers << " workers";
    RecordingDisplay Decrypting;
    Hooks = HooksFor(Decrypting);
    Hooks.Workers = Workers;
    ASSERT_TRUE(DecryptFileWith(Folder / "f.qnm", Key, Hooks, SystemCalls(), 1024).Succeeded());
    EXPECT_EQ(ReadBytes(Folder / "f"), Plain);
    Texts.push_back(Encrypting.Texts);
    Texts.back().insert(Texts.back().end(), Decrypting.Texts.begin(), Decrypting.Texts.end());
    EXPECT_EQ(Encrypting.Events, 313) << Workers << " workers";  // (7 + 5000) / 16 rounded up
  }
  for (const auto& Sequence : Texts) EXPECT_EQ(Sequence, Texts.front());
}

class AbandoningDisplay : public RecordingDisplay {
 public:
  void DoEvents() override {
    if (++Events == 100) throw Abandoned{};
  }
  struct Abandoned {};
};

TEST(StreamWorkers, StopWhenTheDisplayAbandonsTheCommand) {
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(20000, 13);
  WriteBytes(Folder / "f", Plain);
  AbandoningDisplay Display;
  CommandHooks Hooks;
  Hooks.Display = &Display;
  Hooks.Workers = 2;
  EXPECT_THROW(EncryptFileWith(Folder / "f", "key", Hooks, SystemCalls(), 4096),
               AbandoningDisplay::Abandoned);
  EXPECT_EQ(Display.Events, 100);
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"f"});
  EXPECT_EQ(ReadBytes(Folder / "f"), Plain);
}

// The disk thread and the workers that cannot start: for each worker count
// and each start of an encryption and decryption that fails (that one
// alone, or it and every one after it), the calling thread does their work:
// the format's bytes, the plain contents back, the whole text's reports.
TEST(StreamThreads, ThatCannotStartLeaveTheirWorkToTheCallingThread) {
  const std::string Key = "threads";
  // Three pieces of up to 16 KiB: a disk thread for each, and up to three
  // workers for each of the first two.
  const std::size_t Chunk = 16384;
  const std::string Plain = testing::RandomBytes(40000, 14);
  const std::string Cipher = testing::ReferenceEncryptedFile(Key, Plain);
  RecordingDisplay WholeEncrypt;
  clsSerpent(&WholeEncrypt).EncryptString(Key + Plain, Key, false);
  RecordingDisplay WholeDecrypt;
  WholeDecrypt.Switch = true;
  std::string CipherText = Cipher;
  clsSerpent(&WholeDecrypt).DecryptString(CipherText, Key, false);

  // Runs both commands with Starts in place; false when a check failed.
  const auto RoundTrip = [&](unsigned Workers, testing::FailingStarts& Starts,
                             const std::string& Case) {
    const ThreadStarterInPlace InPlace(Starts.Starter());
    TempFolder Folder;
    WriteBytes(Folder / "f", Plain);
    RecordingDisplay Encrypting;
    CommandHooks Hooks = HooksFor(Encrypting);
    Hooks.Workers = Workers;
    const CommandResult Encrypted = EncryptFileWith(Folder / "f", Key, Hooks, SystemCalls(), Chunk);
    EXPECT_EQ(Encrypted.Status, CommandStatus::Encrypted) << Case << ": " << Encrypted.Message;
    EXPECT_EQ(ReadBytes(Folder / "f.qnm"), Cipher) << Case;
    EXPECT_EQ(Encrypting.Texts, WholeEncrypt.Texts) << Case;
    EXPECT_EQ(Encrypting.Events, WholeEncrypt.Events) << Case;
    RecordingDisplay Decrypting;
    Hooks = HooksFor(Decrypting);
    Hooks.Workers = Workers;
    const CommandResult Decrypted =
        DecryptFileWith(Folder / "f.qnm", Key, Hooks, SystemCalls(), Chunk);
    EXPECT_EQ(Decrypted.Status, CommandStatus::Decrypted) << Case << ": " << Decrypted.Message;
    EXPECT_EQ(ReadBytes(Folder / "f"), Plain) << Case;
    EXPECT_EQ(Decrypting.Texts, WholeDecrypt.Texts) << Case;
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"f"}) << Case;
  };

  // Every worker count and every start of it fails in the engine's own test;
  // here the disk thread alone, and with workers.
  for (const unsigned Workers : {1u, 3u}) {
    testing::FailingStarts None;
    RoundTrip(Workers, None, std::to_string(Workers) + " workers");
    // Each command's three disk threads, and the workers' of two pieces.
    ASSERT_EQ(None.Attempts, 2 * (3 + 2 * static_cast<int>(Workers - 1))) << Workers;
    for (int FailAt = 1; FailAt <= None.Attempts; ++FailAt) {
      for (const bool Lasting : {false, true}) {
        testing::FailingStarts Starts{FailAt, Lasting};
        RoundTrip(Workers, Starts,
                  std::to_string(Workers) + " workers, start " + std::to_string(FailAt) +
                      (Lasting ? " on" : " alone") + " failing");
        // The failure came; with Lasting, no thread started after it.
        EXPECT_GE(Starts.Attempts, FailAt);
        if (Lasting) {
          EXPECT_EQ(Starts.Started, FailAt - 1);
        }
      }
    }
  }
}

TEST(StreamedDecrypt, TestsTheKeyBeforeWritingAnything) {
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(500, 5);
  const std::string Cipher = testing::ReferenceEncryptedFile("right key", Plain);
  WriteBytes(Folder / "f.qnm", Cipher);

  FileSystemCalls Calls = SystemCalls();
  int Writes = 0;
  Calls.Write = [&Writes](int Fd, const void* Buffer, size_t Count) {
    ++Writes;
    return SystemCalls().Write(Fd, Buffer, Count);
  };
  for (const char* Wrong : {"wrong key", "right ke", "Right key"}) {
    RecordingDisplay Display;
    const CommandResult Result =
        DecryptFileWith(Folder / "f.qnm", Wrong, HooksFor(Display), Calls, 16);
    EXPECT_EQ(Result.Status, CommandStatus::WrongKey) << Wrong;
    EXPECT_TRUE(Display.Texts.empty()) << Wrong;
  }
  EXPECT_EQ(Writes, 0);
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"f.qnm"});
  EXPECT_EQ(ReadBytes(Folder / "f.qnm"), Cipher);
}

// A file of this format with bytes added that are no whole block: the last
// block is partial, and the pieces must end it as the whole text does.
TEST(StreamedDecrypt, EndsAPartialLastBlockAsTheWholeTextDoes) {
  const std::string Key = "partial";
  const std::string Cipher = testing::ReferenceEncryptedFile(Key, testing::RandomBytes(70, 6)) +
                             testing::RandomBytes(9, 7);
  std::string Whole = Cipher;
  clsSerpent Engine;
  const std::string Expected = Engine.DecryptString(Whole, Key, false).substr(Key.size());
  for (const std::size_t Chunk : {16, 32, 48, 80, 4096}) {
    TempFolder Folder;
    WriteBytes(Folder / "f.qnm", Cipher);
    const CommandResult Result = DecryptFileWith(Folder / "f.qnm", Key, {}, SystemCalls(), Chunk);
    ASSERT_EQ(Result.Status, CommandStatus::Decrypted) << Result.Message;
    EXPECT_EQ(ReadBytes(Folder / "f"), Expected) << "chunk " << Chunk;
  }
}

}  // namespace
}  // namespace quenmire
