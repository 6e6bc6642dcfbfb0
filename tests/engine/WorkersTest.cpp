// Several worker threads: the same bytes (nettle's, the whole text's with one
// worker) and the same reports, all on the calling thread in block order;
// an exception from the display stops the workers and propagates; workers
// that cannot start leave their work to the threads that did.

#include <algorithm>
#include <stdexcept>

#include "engine/ThreadStart.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/FailingStarts.h"
#include "tests/support/NettleEcb.h"

namespace {

using quenmire::testing::FailingStarts;

// Worker counts: one, two, three, and one per core.
constexpr unsigned WorkerCounts[] = {1, 2, 3, 0};

// A few tasks' worth of blocks, with a partial last block for decryption.
constexpr std::size_t Length = 16 * 256 * 5 + 16 * 7 + 9;

TEST(Workers, EncryptLikeNettleWithTheSameReports) {
  const std::string Text = Sample(Length);
  const std::string Padded = Text + std::string(clsSerpent::EncryptedLength(Length) - Length, '\0');
  const std::string Expected = NettleEcb("workers", Padded, false);
  ReportLog Single(false);
  {
    clsSerpent Engine(&Single);
    Single.Attach(Engine);
    ASSERT_EQ(Engine.EncryptString(Text, "workers", false), Expected);
  }
  for (const unsigned Count : WorkerCounts) {
    ReportLog Log(false);
    clsSerpent Engine(&Log);
    Log.Attach(Engine);
    Engine.SetWorkers(Count);
    EXPECT_EQ(Engine.EncryptString(Text, "workers", false), Expected) << Count << " workers";
    EXPECT_EQ(Log.Entries, Single.Entries) << Count << " workers";
    EXPECT_EQ(Log.OffThread, 0) << Count << " workers";
  }
}

TEST(Workers, DecryptLikeOneWorkerAndNettleWithTheSameReports) {
  const std::string Cipher = Sample(Length);
  const std::size_t WholeBlocks = Length / 16 * 16;
  ReportLog Single(true);
  std::string Expected;
  {
    clsSerpent Engine(&Single);
    Single.Attach(Engine);
    std::string Input = Cipher;
    Expected = Engine.DecryptString(Input, "workers", false);
  }
  ASSERT_EQ(Expected.substr(0, WholeBlocks),
            NettleEcb("workers", Cipher.substr(0, WholeBlocks), true));
  for (const unsigned Count : WorkerCounts) {
    ReportLog Log(true);
    clsSerpent Engine(&Log);
    Log.Attach(Engine);
    Engine.SetWorkers(Count);
    std::string Input = Cipher;
    EXPECT_EQ(Engine.DecryptString(Input, "workers", false), Expected) << Count << " workers";
    EXPECT_EQ(Log.Entries, Single.Entries) << Count << " workers";
    EXPECT_EQ(Log.OffThread, 0) << Count << " workers";
  }
}

// Streams in pieces that end inside a task, both directions.
TEST(Workers, StreamsGiveTheWholeTextsBytesAndReports) {
  const std::string Text = Sample(Length);
  for (const bool Decrypt : {false, true}) {
    ReportLog Single(true);
    std::string Expected;
    {
      clsSerpent Engine(&Single);
      Single.Attach(Engine);
      std::string Input = Text;
      Expected = Decrypt ? Engine.DecryptString(Input, "k", false)
                         : Engine.EncryptString(Input, "k", false);
    }
    ReportLog Log(true);
    clsSerpent Engine(&Log);
    Log.Attach(Engine);
    Engine.SetWorkers(2);
    const std::string Result = RunStream(Engine, "k", Text, Decrypt, {16 * 300});
    EXPECT_EQ(Result, Expected) << (Decrypt ? "decrypting" : "encrypting");
    EXPECT_EQ(Log.Entries, Single.Entries) << (Decrypt ? "decrypting" : "encrypting");
  }
}

// The window closes at the third block of a 1 MiB piece: the exception comes
// through, no block is reported after it, the workers stop (most of the
// output is never computed) and the engine stays usable.
TEST(Workers, AbandonStopsTheWorkersAndPropagates) {
  ClosingDisplay Display(3);
  clsSerpent Engine(&Display);
  int Reports = 0;
  Engine.Progress = [&Reports](std::int16_t&) { ++Reports; };
  Engine.SetWorkers(2);
  const std::string Text(1 << 20, 'x');
  std::vector<std::uint8_t> Output(Text.size(), 0x5A);
  Engine.BeginEncryptStream("k", Text.size());
  EXPECT_THROW(Engine.StreamPiece(AsBytes(Text), Output), std::runtime_error);
  EXPECT_EQ(Reports, 3);
  EXPECT_EQ(Display.EventRuns, 3);
  std::size_t Untouched = 0;
  for (std::size_t Offset = 0; Offset < Output.size(); Offset += 16) {
    if (std::all_of(Output.begin() + static_cast<std::ptrdiff_t>(Offset),
                    Output.begin() + static_cast<std::ptrdiff_t>(Offset + 16),
                    [](std::uint8_t b) { return b == 0x5A; }))
      ++Untouched;
  }
  EXPECT_GT(Untouched, Output.size() / 16 / 2) << "blocks never computed";

  Display.EventRuns = -1000;
  clsSerpent Plain;
  EXPECT_EQ(Engine.EncryptString(Sample(5000), "k", false),
            Plain.EncryptString(Sample(5000), "k", false));
}

// For every worker count and every start that fails (that one alone, or it
// and all after it): nettle's bytes and one worker's reports, all on the
// calling thread, from the threads that did start.
TEST(Workers, ThatCannotStartLeaveTheirTasksToTheOthers) {
  const std::string Text = Sample(Length);
  const std::string Padded = Text + std::string(clsSerpent::EncryptedLength(Length) - Length, '\0');
  const std::string Expected = NettleEcb("workers", Padded, false);
  ReportLog Single(false);
  {
    clsSerpent Engine(&Single);
    Single.Attach(Engine);
    ASSERT_EQ(Engine.EncryptString(Text, "workers", false), Expected);
  }
  // The text has five whole tasks: up to four threads besides the calling one.
  for (const unsigned Count : {2u, 3u, 4u, 5u}) {
    for (int FailAt = 1; FailAt < static_cast<int>(Count); ++FailAt) {
      for (const bool Lasting : {false, true}) {
        FailingStarts Starts{FailAt, Lasting};
        const ThreadStarterInPlace InPlace(Starts.Starter());
        ReportLog Log(false);
        clsSerpent Engine(&Log);
        Log.Attach(Engine);
        Engine.SetWorkers(Count);
        const std::string Case = std::to_string(Count) + " workers, start " +
                                 std::to_string(FailAt) + (Lasting ? " on" : " alone") + " failing";
        ASSERT_EQ(Engine.EncryptString(Text, "workers", false), Expected) << Case;
        EXPECT_EQ(Log.Entries, Single.Entries) << Case;
        EXPECT_EQ(Log.OffThread, 0) << Case;
        // No start is tried after one failed, within one call.
        EXPECT_EQ(Starts.Attempts, FailAt) << Case;
        EXPECT_EQ(Starts.Started, FailAt - 1) << Case;
      }
    }
  }
}

// Threads are started only for whole tasks beyond the calling thread's: a
// text of fewer than two tasks' blocks is done on the calling thread alone.
TEST(Workers, StartOnlyForWholeTasks) {
  struct Case {
    std::size_t Length;
    unsigned Workers;
    int Starts;
  };
  const Case Cases[] = {
      {16 * 256, 4, 0},     {16 * 257, 4, 0},           {16 * 510 + 5, 4, 0},      {16 * 512, 4, 1},
      {16 * 256 * 3, 4, 2}, {16 * 256 * 3 + 100, 2, 1}, {16 * 256 * 8 + 16, 3, 2},
  };
  for (const Case& C : Cases) {
    FailingStarts Starts;
    const ThreadStarterInPlace InPlace(Starts.Starter());
    clsSerpent Engine;
    Engine.SetWorkers(C.Workers);
    const std::string Text = Sample(C.Length);
    const std::string Padded =
        Text + std::string(clsSerpent::EncryptedLength(C.Length) - C.Length, '\0');
    EXPECT_EQ(Engine.EncryptString(Text, "k", false), NettleEcb("k", Padded, false)) << C.Length;
    EXPECT_EQ(Starts.Attempts, C.Starts) << C.Length << " bytes, " << C.Workers << " workers";
  }
}

}  // namespace
