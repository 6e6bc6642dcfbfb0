#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/ProgressDisplay.h"

namespace quenmire {

// What a run of several files has done, for the total on each file's line.
struct RunProgress {
  std::uint64_t TotalBytes = 0;  // of every file of the run
  std::uint64_t DoneBytes = 0;   // of the files finished
  std::size_t FileCount = 0;
  std::size_t FileNumber = 0;  // of the file running, from 1
  std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
};

// Shows a command's progress on a terminal as one line that is rewritten in
// place: the file's name, a bar, the percent, the bytes done of the total,
// the rate and the time left, fitted to the terminal's width; with several
// files, the run's total too. The amounts come from the blocks the engine
// reports (16 bytes each), not from its percent, and the line is rewritten
// at most ten times a second. The line is erased when the file is over.
class TerminalProgress : public ProgressDisplay {
 public:
  using Clock = std::chrono::steady_clock;

  // Bytes: the amount the cipher goes through for this file. Run may be null.
  TerminalProgress(int Fd, std::string Name, std::uint64_t Bytes, const RunProgress* Run);
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void SetBarValue(int) override {}
  void SetPercentText(const std::string&) override {}
  std::string PercentText() const override { return {}; }
  bool DecryptDisplayOn() const override { return false; }
  void DoEvents() override;

  // The decrypt command's switch for the full decryption: the blocks of the
  // key test before it are not part of the file's progress.
  void SetDecryptDisplay(bool On);
  // Erases the line, if one was shown.
  void Finish();
  // How many times the line was written (for the tests of the rate).
  std::size_t Updates() const { return Updates_; }

  // The line for Done of Total bytes after Elapsed, Width columns at most.
  static std::string Line(const std::string& Name, std::uint64_t Done, std::uint64_t Total,
                          double Seconds, const RunProgress* Run, std::uint64_t RunDone,
                          std::size_t Width);

 private:
  void Show(Clock::time_point Now);
  void Put(const std::string& Text);
  std::size_t TerminalWidth() const;

  int Fd_;
  std::string Name_;
  std::uint64_t Bytes_;
  const RunProgress* Run_;
  std::uint64_t Blocks_ = 0;
  Clock::time_point Start_ = Clock::now();
  Clock::time_point LastShown_{};
  std::size_t ShownWidth_ = 0;
  std::size_t Updates_ = 0;
};

}  // namespace quenmire
