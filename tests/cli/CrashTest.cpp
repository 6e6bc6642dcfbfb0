#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/CliProcess.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;
using testing::Exists;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempFolder;
using testing::WriteBytes;

// Runs in the suite: enough to catch a regression in about half a minute.
// scripts/crash-test asks for more through QUENMIRE_CRASH_RUNS.
constexpr int DefaultCrashRuns = 45;
// The file is a few MB where the program is fast enough for a run to take
// about TargetRunTime; where it is slower (a sanitizer build), it is smaller.
constexpr std::size_t LargestFile = 8 << 20;
constexpr std::size_t SmallestFile = 64 << 10;
// Large enough that the work, not the start of the process, sets its time.
constexpr std::size_t ProbeFile = 1 << 20;
constexpr double TargetRunTime = 0.8;  // seconds

int CrashRuns() {
  const char* Text = std::getenv("QUENMIRE_CRASH_RUNS");
  const int Runs = Text != nullptr ? std::atoi(Text) : 0;
  return Runs > 0 ? Runs : DefaultCrashRuns;
}

Seconds TimeRun(const std::vector<std::string>& Arguments) {
  const auto Start = Clock::now();
  const testing::CliRun Run = RunCli(Arguments);
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  return Clock::now() - Start;
}

std::size_t ChooseFileSize(const std::string& Folder, const std::string& KeyFile) {
  const std::string Probe = Folder + "/probe";
  WriteBytes(Probe, testing::RandomBytes(ProbeFile, 1));
  const double Elapsed = TimeRun({"encrypt", "--key-file", KeyFile, Probe}).count();
  std::filesystem::remove(Probe + ".qnm");
  const double BytesPerSecond = static_cast<double>(ProbeFile) / std::max(Elapsed, 1e-3);
  const auto Size = static_cast<std::size_t>(BytesPerSecond * TargetRunTime);
  return std::clamp(Size, SmallestFile, LargestFile);
}

struct Direction {
  const char* Command;
  std::string Source;  // the file's bytes before the command
  std::string Result;  // its bytes once the command is complete
  const char* SourceName;
  const char* ResultName;
  Seconds RunTime{};
};

std::string Joined(const std::vector<std::string>& Names) {
  std::string Text;
  for (const std::string& Name : Names) Text += (Text.empty() ? "" : ", ") + Name;
  return "{" + Text + "}";
}

const char* SignalName(int Signal) {
  return Signal == SIGKILL ? "KILL" : Signal == SIGTERM ? "TERM" : "INT";
}

// Kills the program with SIGKILL, SIGTERM or SIGINT at random moments of
// its work. After every kill the folder holds exactly the original, or
// exactly the complete result, or (between naming the result and removing
// the original) both, each with the right bytes, and nothing else: no
// temporary file, hidden or not.
TEST(CrashSafety, AKillAtAnyMomentLeavesTheOriginalOrTheResultAndNothingElse) {
  TempFolder Folder;
  const std::string KeyFile = Folder / "key";
  const std::string Key = "crash test key";
  WriteBytes(KeyFile, Key);
  const std::size_t Size = ChooseFileSize(Folder.Path(), KeyFile);
  const std::string Plain = testing::RandomBytes(Size, 99);
  const std::string Encrypted = testing::ReferenceEncryptedFile(Key, Plain);
  const std::string Restored = Plain + testing::ZeroPadding(Key.size(), Plain.size());

  Direction Directions[2] = {{"encrypt", Plain, Encrypted, "data", "data.qnm"},
                             {"decrypt", Encrypted, Restored, "data.qnm", "data"}};
  const std::string Reference = Folder / "reference";
  std::filesystem::create_directory(Reference);
  for (Direction& Way : Directions) {
    WriteBytes(Reference + "/" + Way.SourceName, Way.Source);
    Way.RunTime = TimeRun({Way.Command, "--key-file", KeyFile, Reference + "/" + Way.SourceName});
    ASSERT_EQ(ReadBytes(Reference + "/" + Way.ResultName), Way.Result);
    std::filesystem::remove(Reference + "/" + Way.ResultName);
  }

  const int Runs = CrashRuns();
  const int Signals[] = {SIGKILL, SIGTERM, SIGINT};
  const unsigned Seed = std::random_device()();
  std::mt19937 Random(Seed);
  int OriginalOnly = 0, Both = 0, ResultOnly = 0, Finished = 0, Other = 0;
  for (int Run = 0; Run < Runs; ++Run) {
    const Direction& Way = Directions[Run % 2];
    const int Signal = Signals[(Run / 2) % 3];
    const std::string RunFolder = Folder / ("run" + std::to_string(Run));
    std::filesystem::create_directory(RunFolder);
    const std::string Source = RunFolder + "/" + Way.SourceName;
    const std::string Target = RunFolder + "/" + Way.ResultName;
    WriteBytes(Source, Way.Source);

    // Half the moments anywhere in the run, half near its end, where the
    // result is completed, named and the original removed.
    const double Whole = Way.RunTime.count();
    std::uniform_real_distribution<double> Anywhere(0.0, Whole), NearEnd(0.8 * Whole, 1.1 * Whole);
    const double Delay = (Run / 6) % 2 == 0 ? Anywhere(Random) : NearEnd(Random);
    const pid_t Child = testing::StartCli({Way.Command, "--key-file", KeyFile, Source});
    ASSERT_GT(Child, 0);
    std::this_thread::sleep_for(Seconds(Delay));
    kill(Child, Signal);
    int Status = 0;
    waitpid(Child, &Status, 0);

    SCOPED_TRACE("run " + std::to_string(Run) + " (" + Way.Command + ", SIG" + SignalName(Signal) +
                 ", seed " + std::to_string(Seed) + ", after " + std::to_string(Delay) + " s)");
    EXPECT_TRUE((WIFSIGNALED(Status) && WTERMSIG(Status) == Signal) ||
                (WIFEXITED(Status) && WEXITSTATUS(Status) == 0))
        << "status " << Status;
    Finished += WIFEXITED(Status);
    const std::vector<std::string> Names = testing::FolderNames(RunFolder);
    const bool HasSource = Exists(Source);
    const bool HasTarget = Exists(Target);
    const std::size_t Expected = static_cast<std::size_t>(HasSource) + HasTarget;
    ASSERT_TRUE(HasSource || HasTarget) << "the file is lost: " << Joined(Names);
    EXPECT_EQ(Names.size(), Expected) << "something else is left: " << Joined(Names);
    if (HasSource) {
      EXPECT_TRUE(ReadBytes(Source) == Way.Source) << "the original is damaged";
    }
    if (HasTarget) {
      EXPECT_TRUE(ReadBytes(Target) == Way.Result) << "the result is incomplete";
    }
    OriginalOnly += HasSource && !HasTarget;
    Both += HasSource && HasTarget;
    ResultOnly += !HasSource && HasTarget;
    Other += Names.size() != Expected;
    std::filesystem::remove_all(RunFolder);
  }

  std::cout << "Crash test: " << Runs << " runs on " << Size << " bytes (encrypt "
            << Directions[0].RunTime.count() << " s, decrypt " << Directions[1].RunTime.count()
            << " s), seed " << Seed << ": original only " << OriginalOnly << ", both " << Both
            << ", result only " << ResultOnly << " (finished before the signal " << Finished
            << "), other files left " << Other << "\n";
  // Runs cut short before the end are the point of the test.
  EXPECT_GT(OriginalOnly, 0);
}

}  // namespace
}  // namespace quenmire
