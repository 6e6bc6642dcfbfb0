// The progress line's figures: the rate is what was done over the time it
// took, and the time left is what is left at that rate (not the whole
// file), for the file and for the run.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "cli/TerminalProgress.h"

namespace quenmire {
namespace {

constexpr std::uint64_t MiB = 1 << 20;

TEST(ProgressLine, TimeLeftIsWhatIsLeftAtTheRateSoFar) {
  const struct {
    std::uint64_t Done, Total;
    double Seconds;
    const char* Figures;  // hand-computed
  } Cases[] = {
      // 6 MiB in 3 s: 2 MiB/s, 6 MiB left: 3 s.
      {6 * MiB, 12 * MiB, 3, " 50% 6.0 MiB/12.0 MiB 2.0 MiB/s 0:03 left"},
      // 1 of 100 MiB in 1 s: 99 s left.
      {1 * MiB, 100 * MiB, 1, " 1% 1.0 MiB/100.0 MiB 1.0 MiB/s 1:39 left"},
      // 3 of 4 GiB in 60 s: 1 GiB left at 51.2 MiB/s, 20 s.
      {3072 * MiB, 4096 * MiB, 60, " 75% 3.0 GiB/4.0 GiB 51.2 MiB/s 0:20 left"},
      // 1 MiB of 5000 in 1 s: 4999 s, 1 h 23 min 19 s.
      {1 * MiB, 5000 * MiB, 1, " 0% 1.0 MiB/4.9 GiB 1.0 MiB/s 1:23:19 left"},
      {8 * MiB, 8 * MiB, 2, " 100% 8.0 MiB/8.0 MiB 4.0 MiB/s 0:00 left"},
      // Too early for a rate.
      {0, 8 * MiB, 0.01, " 0% 0 B/8.0 MiB"},
  };
  for (const auto& Case : Cases) {
    const std::string Line =
        TerminalProgress::Line("f", Case.Done, Case.Total, Case.Seconds, nullptr, Case.Done, 200);
    EXPECT_TRUE(Line.ends_with(Case.Figures)) << Line;
  }
}

TEST(ProgressLine, RunTimeLeftIsWhatIsLeftOfTheRun) {
  RunProgress Run;
  Run.FileCount = 3;
  Run.FileNumber = 2;
  Run.TotalBytes = 30 * MiB;
  Run.Start = std::chrono::steady_clock::now() - std::chrono::seconds(10);
  // 10 MiB of the run in 10 s: 20 MiB left, 20 s.
  const std::string Line =
      TerminalProgress::Line("f", 2 * MiB, 8 * MiB, 1, &Run, 10 * MiB, 200);
  EXPECT_TRUE(Line.ends_with(" 2.0 MiB/s 0:03 left | 2/3 files 33% 0:20 left")) << Line;
}

}  // namespace
}  // namespace quenmire
