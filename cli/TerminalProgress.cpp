#include "TerminalProgress.h"

#include <unistd.h>

#include <algorithm>

namespace quenmire {

TerminalProgress::TerminalProgress(int Fd, std::string Name) : Fd_(Fd), Name_(std::move(Name)) {}

void TerminalProgress::SetPercentText(const std::string& Text) {
  if (Text == PercentText_) return;  // the engine sets it once per block
  PercentText_ = Text;
  const std::string Line = Name_ + ": " + Text;
  // Blanks wipe what a longer line left behind.
  const std::string::size_type Width = std::max(Line.size(), ShownWidth_);
  std::string Shown = "\r";
  Shown += Line;
  Shown.append(Width - Line.size(), ' ');
  Put(Shown);
  ShownWidth_ = Width;
}

void TerminalProgress::Finish() {
  if (ShownWidth_ == 0) return;
  std::string Blank = "\r";
  Blank.append(ShownWidth_, ' ');
  Blank += '\r';
  Put(Blank);
  ShownWidth_ = 0;
  PercentText_.clear();
}

void TerminalProgress::Put(const std::string& Text) {
  // Progress is a courtesy: a failed write to the terminal changes nothing.
  std::string_view Rest = Text;
  while (!Rest.empty()) {
    const ssize_t Count = ::write(Fd_, Rest.data(), Rest.size());
    if (Count <= 0) return;
    Rest.remove_prefix(static_cast<std::size_t>(Count));
  }
}

}  // namespace quenmire
