// The progress line on a terminal: amount, rate and time left, fitted to the
// width, rewritten at most about ten times a second.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "tests/cli/CliProcess.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

// The progress lines the program drew: the texts after a carriage return
// that the next carriage return rewrites (an ordinary line ends with "\r\n"
// on the terminal), without the blank ones that erase.
std::vector<std::string> DrawnLines(const std::string& Output) {
  std::vector<std::string> Lines;
  for (std::string::size_type Start = Output.find('\r'); Start != std::string::npos;) {
    const std::string::size_type End = Output.find('\r', Start + 1);
    if (End == std::string::npos) break;
    const std::string Line = Output.substr(Start + 1, End - Start - 1);
    const bool Rewritten = End + 1 < Output.size() && Output[End + 1] != '\n';
    const bool Blank = Line.find_first_not_of(' ') == std::string::npos;
    if (Rewritten && !Blank && Line.find('\n') == std::string::npos) Lines.push_back(Line);
    Start = End;
  }
  return Lines;
}

std::size_t Columns(const std::string& Text) {
  return static_cast<std::size_t>(std::count_if(Text.begin(), Text.end(), [](char Byte) {
    return (static_cast<unsigned char>(Byte) & 0xC0) != 0x80;
  }));
}

// An amount as shown ("6.0 MiB", "512 B") in bytes, and half its last digit.
struct Shown {
  double Bytes = 0, Slack = 0;
};
Shown ParseAmount(const std::string& Number, const std::string& Unit) {
  const std::vector<std::string> Units = {"B", "KiB", "MiB", "GiB", "TiB"};
  const auto Found = std::find(Units.begin(), Units.end(), Unit);
  EXPECT_NE(Found, Units.end()) << Unit;
  const double Scale = std::pow(1024.0, static_cast<double>(Found - Units.begin()));
  return {std::stod(Number) * Scale, (Unit == "B" ? 0.5 : 0.05) * Scale};
}

// Each line's time left against its own figures: the bytes left of the
// file's total at the rate shown, within the rounding of what is shown.
void CheckTimeLeft(const std::string& Line) {
  static const std::regex Figures(
      R"( \d+% ([0-9.]+) (\w+)/([0-9.]+) (\w+) ([0-9.]+) (\w+)/s (?:(\d+):)?(\d+):(\d\d) left)");
  std::smatch Match;
  if (!std::regex_search(Line, Match, Figures)) return;  // too early for a rate
  const Shown Done = ParseAmount(Match[1], Match[2]);
  const Shown Total = ParseAmount(Match[3], Match[4]);
  const Shown Rate = ParseAmount(Match[5], Match[6]);
  const double Left = (Match[7].matched ? std::stod(Match[7]) * 3600 : 0) +
                      std::stod(Match[8]) * 60 + std::stod(Match[9]);
  const double Most =
      (Total.Bytes + Total.Slack - (Done.Bytes - Done.Slack)) / (Rate.Bytes - Rate.Slack) + 0.5;
  const double Least =
      (Total.Bytes - Total.Slack - (Done.Bytes + Done.Slack)) / (Rate.Bytes + Rate.Slack) - 0.5;
  EXPECT_LE(Left, Most) << Line;
  EXPECT_GE(Left, Least) << Line;
}

TEST(CliProgress, ShowsAmountRateAndTimeLeftAtMostTenTimesASecond) {
  TempFolder Folder;
  WriteBytes(Folder / "key", "progress key");
  WriteBytes(Folder / "one", std::string(12 << 20, 'x'));
  WriteBytes(Folder / "two", std::string(4 << 20, 'y'));

  const auto Start = std::chrono::steady_clock::now();
  // One worker: slow enough for several lines on any machine.
  const auto Run = testing::RunCliOnTerminal(
      {"encrypt", "-j", "1", "--key-file", Folder / "key", Folder / "one", Folder / "two"}, {});
  const double Seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  ASSERT_EQ(Run.ExitCode, 0) << Run.Output;

  const std::vector<std::string> Lines = DrawnLines(Run.Output);
  ASSERT_FALSE(Lines.empty()) << Run.Output;
  // At most ten a second for each file, and a first line for each.
  EXPECT_LE(static_cast<double>(Lines.size()), Seconds * 10 + 2) << Seconds;
  bool Rate = false, FileTwo = false;
  for (const std::string& Line : Lines) {
    // The terminal of the test has no size set: 80 columns.
    EXPECT_LT(Columns(Line), 80u) << Line;
    EXPECT_NE(Line.find("% "), std::string::npos) << Line;
    // Done of the file's total.
    EXPECT_TRUE(Line.find("B/12.0 MiB ") != std::string::npos ||
                Line.find("B/4.0 MiB ") != std::string::npos)
        << Line;
    EXPECT_NE(Line.find("/2 files "), std::string::npos) << Line;  // the run's total
    Rate =
        Rate || (Line.find("/s ") != std::string::npos && Line.find(" left") != std::string::npos);
    FileTwo = FileTwo || Line.find("| 2/2 files") != std::string::npos;
    CheckTimeLeft(Line);
  }
  EXPECT_TRUE(Rate) << Run.Output;
  EXPECT_TRUE(FileTwo || Seconds < 1) << Run.Output;
}

// Not a terminal: no progress at all.
TEST(CliProgress, ShowsNothingWhenStandardErrorIsNoTerminal) {
  TempFolder Folder;
  WriteBytes(Folder / "key", "progress key");
  WriteBytes(Folder / "one", std::string(8 << 20, 'x'));
  const testing::CliRun Run =
      testing::RunCli({"encrypt", "-j", "1", "--key-file", Folder / "key", Folder / "one"});
  EXPECT_EQ(Run.ExitCode, 0);
  EXPECT_EQ(Run.Err, "");
}

}  // namespace
}  // namespace quenmire
