/*
 * Draws a single progress line for one file of a command and rewrites it in place on a terminal
 * descriptor. The engine calls DoEvents once per 16-byte block. Most calls only count; every
 * 1024th call reads the clock, and if at least ShowInterval has passed since the last drawing,
 * Show turns the count into bytes, asks Line for text fitted to the current terminal width and
 * writes it after a carriage return. ShownWidth_ remembers the widest line drawn, so later shorter
 * lines and Finish can blank it out. Line is static: it reads no member, only the clock, for the
 * run's elapsed time.
 */
#include "cli/TerminalProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace quenmire {

namespace {

constexpr auto ShowInterval = std::chrono::milliseconds(100);
// The clock is read once per this many blocks (16 KiB).
constexpr std::uint64_t BlocksPerClockRead = 1024;
constexpr std::size_t DefaultWidth = 80;

// Divides by 1024 until the value is under 1024 or the unit is TiB. Bytes print with no decimal
// and larger units with one: 500 gives "500 B" and 1536 gives "1.5 KiB". An snprintf error yields
// an empty string.
std::string Amount(double Bytes) {
  static const char* const Units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int Unit = 0;
  while (Bytes >= 1024 && Unit < 4) {
    Bytes /= 1024;
    ++Unit;
  }
  char Text[32];
  const int Length = Unit == 0 ? std::snprintf(Text, sizeof Text, "%.0f %s", Bytes, Units[Unit])
                               : std::snprintf(Text, sizeof Text, "%.1f %s", Bytes, Units[Unit]);
  return Length < 0 ? std::string() : std::string(Text);
}

// Rounds to whole seconds, and hours appear only from 3600 on: 65 gives "1:05" and 3725 gives
// "1:02:05".
std::string Duration(double Seconds) {
  const auto Whole = static_cast<unsigned long long>(std::llround(Seconds));
  char Text[32];
  const int Length = Whole >= 3600
                         ? std::snprintf(Text, sizeof Text, "%llu:%02llu:%02llu", Whole / 3600,
                                         Whole / 60 % 60, Whole % 60)
                         : std::snprintf(Text, sizeof Text, "%llu:%02llu", Whole / 60, Whole % 60);
  return Length < 0 ? std::string() : std::string(Text);
}

// Truncates rather than rounds, so 1 of 3 gives 33; an empty total counts as complete.
int Percent(std::uint64_t Done, std::uint64_t Total) {
  if (Total == 0) return 100;
  return static_cast<int>(static_cast<double>(Done) * 100 / static_cast<double>(Total));
}

// Characters on the screen: UTF-8 continuation bytes take no column.
std::size_t Columns(std::string_view Text) {
  return static_cast<std::size_t>(std::count_if(Text.begin(), Text.end(), [](char Byte) {
    return (static_cast<unsigned char>(Byte) & 0xC0) != 0x80;
  }));
}

// The end of Name in at most Width columns, "…" in front when it was cut.
std::string NameEnd(const std::string& Name, std::size_t Width) {
  // Example: "abcdefgh" in Width 5 has the loop below count back four characters while Taken+1 <
  // 5, which gives "…efgh", 5 columns. Width 1 keeps no character, only "…".
  if (Columns(Name) <= Width) return Name;
  if (Width == 0) return {};
  std::size_t Start = Name.size();
  std::size_t Taken = 0;
  while (Start > 0 && Taken + 1 < Width) {
    --Start;
    if ((static_cast<unsigned char>(Name[Start]) & 0xC0) != 0x80) ++Taken;
  }
  while (Start < Name.size() && (static_cast<unsigned char>(Name[Start]) & 0xC0) == 0x80) ++Start;
  std::string Cut = "…";
  Cut.append(Name, Start);
  return Cut;
}

}  // namespace

TerminalProgress::TerminalProgress(int Fd, std::string Name, std::uint64_t Bytes,
                                   const RunProgress* Run)
    : Fd_(Fd), Name_(std::move(Name)), Bytes_(Bytes), Run_(Run) {}

// Reading the clock on every 16-byte block would cost more than the cipher work, so the clock is
// read only on every 1024th call.
void TerminalProgress::DoEvents() {
  ++Blocks_;
  if (Blocks_ % BlocksPerClockRead != 0) return;
  const Clock::time_point Now = Clock::now();
  if (Now - LastShown_ < ShowInterval) return;
  Show(Now);
}

void TerminalProgress::SetDecryptDisplay(bool On) {
  // Only On resets the count. Start_ is not reset, so the elapsed time, and with it the rate,
  // still includes the key test.
  if (On) Blocks_ = 0;
}

std::string TerminalProgress::Line(const std::string& Name, std::uint64_t Done, std::uint64_t Total,
                                   double Seconds, const RunProgress* Run, std::uint64_t RunDone,
                                   std::size_t Width) {
  std::string Figures;
  const auto Add = [&Figures](std::initializer_list<std::string_view> Parts) {
    for (const std::string_view Part : Parts) Figures.append(Part);
  };
  Add({" ", std::to_string(Percent(Done, Total)), "% ", Amount(static_cast<double>(Done)), "/",
       Amount(static_cast<double>(Total))});
  // Under 50 ms, or with nothing done, the rate would mean nothing or divide by zero, so the rate
  // and time left are left out. min(Done, Total) keeps the subtraction from wrapping if Done
  // passes Total.
  if (Seconds > 0.05 && Done > 0) {
    const double Rate = static_cast<double>(Done) / Seconds;
    const double Left = static_cast<double>(Total - std::min(Done, Total)) / Rate;
    Add({" ", Amount(Rate), "/s ", Duration(Left), " left"});
  }
  // The run's figures appear only with two files or more; RunDone already includes this file's
  // bytes.
  if (Run != nullptr && Run->FileCount > 1) {
    Add({" | ", std::to_string(Run->FileNumber), "/", std::to_string(Run->FileCount), " files ",
         std::to_string(Percent(RunDone, Run->TotalBytes)), "%"});
    const double RunSeconds = std::chrono::duration<double>(Clock::now() - Run->Start).count();
    if (RunSeconds > 0.05 && RunDone > 0) {
      const double Rate = static_cast<double>(RunDone) / RunSeconds;
      const std::uint64_t RunLeft = Run->TotalBytes - std::min(RunDone, Run->TotalBytes);
      Add({" ", Duration(static_cast<double>(RunLeft) / Rate), " left"});
    }
  }
  // The figures first; the name what is left of the width (the end of it,
  // 8 columns at least), then a bar of 10 to 30 if there is room. The last
  // column stays free: writing it makes some terminals wrap.
  const std::size_t Usable = Width > 1 ? Width - 1 : 1;
  const std::size_t FigureWidth = Columns(Figures);
  // Example: Width 80 gives 79 usable columns; with 40 columns of figures the name gets up to 39.
  // If the figures leave 8 columns or fewer, the name still gets 8, and the overflow is cut off
  // the end further down.
  const std::size_t NameRoom = Usable > FigureWidth + 8 ? Usable - FigureWidth : 8;
  std::string Text = NameEnd(Name, NameRoom);
  const std::size_t Used = Columns(Text) + FigureWidth;
  // The 3 columns are " [" and "]", and a bar shorter than 10 is dropped. Example: Bar 20 with 50
  // of 200 bytes done gives 5 '#' and 15 '-'; an empty file gets a full bar.
  const std::size_t Bar = Usable > Used + 3 ? std::min<std::size_t>(Usable - Used - 3, 30) : 0;
  if (Bar >= 10) {
    const std::size_t Filled =
        Total == 0 ? Bar
                   : static_cast<std::size_t>(static_cast<double>(Bar) *
                                              static_cast<double>(std::min(Done, Total)) /
                                              static_cast<double>(Total));
    Text += " [";
    Text.append(Filled, '#');
    Text.append(Bar - Filled, '-');
    Text += ']';
  }
  Text += Figures;
  // A terminal narrower than all that: the end of the line goes.
  if (Columns(Text) > Usable) {
    // Keep stops at the first lead byte past Usable columns, so the last kept character keeps its
    // continuation bytes.
    std::size_t Keep = 0, Seen = 0;
    while (Keep < Text.size()) {
      if ((static_cast<unsigned char>(Text[Keep]) & 0xC0) != 0x80 && ++Seen > Usable) break;
      ++Keep;
    }
    Text.resize(Keep);
  }
  return Text;
}

void TerminalProgress::Show(Clock::time_point Now) {
  LastShown_ = Now;
  // Blocks count 16 bytes each; the cap keeps Done from passing the file's total when the block
  // count overshoots it.
  const std::uint64_t Done = std::min(Blocks_ * 16, Bytes_);
  const double Seconds = std::chrono::duration<double>(Now - Start_).count();
  // DoneBytes covers only the files already finished, so this file's bytes are added for the run's
  // total.
  const std::uint64_t RunDone = Run_ != nullptr ? Run_->DoneBytes + Done : Done;
  const std::string Text = Line(Name_, Done, Bytes_, Seconds, Run_, RunDone, TerminalWidth());
  const std::size_t Width = Columns(Text);
  std::string Shown = "\r";
  Shown += Text;
  // Blanks wipe what a longer line left behind.
  if (ShownWidth_ > Width) Shown.append(ShownWidth_ - Width, ' ');
  Put(Shown);
  // Kept at the maximum so that each later padding, and Finish, covers the widest line ever drawn.
  ShownWidth_ = std::max(Width, ShownWidth_);
  ++Updates_;
}

void TerminalProgress::Finish() {
  // A file too short to reach a first drawing leaves the terminal untouched.
  if (ShownWidth_ == 0) return;
  std::string Blank = "\r";
  Blank.append(ShownWidth_, ' ');
  // The closing carriage return leaves the cursor at the start of the line for whatever is printed
  // next.
  Blank += '\r';
  Put(Blank);
  ShownWidth_ = 0;
}

std::size_t TerminalProgress::TerminalWidth() const {
  winsize Size{};
  // A failed ioctl, as on a descriptor that is no terminal, or a zero column count falls back to
  // DefaultWidth.
  if (::ioctl(Fd_, TIOCGWINSZ, &Size) == 0 && Size.ws_col > 0) return Size.ws_col;
  return DefaultWidth;
}

void TerminalProgress::Put(const std::string& Text) {
  // Progress is a courtesy: a failed write to the terminal changes nothing.
  std::string_view Rest = Text;
  while (!Rest.empty()) {
    const ssize_t Count = ::write(Fd_, Rest.data(), Rest.size());
    // A -1 result for any reason, EINTR included, ends the attempt, and the rest of the line is
    // dropped.
    if (Count <= 0) return;
    Rest.remove_prefix(static_cast<std::size_t>(Count));
  }
}

}  // namespace quenmire
