#pragma once

#include <string>

#include "ProgressDisplay.h"

namespace quenmire {

// Shows the engine's percent on a terminal as one line "NAME: 42 %" that is
// rewritten in place, and erases it when the command is over.
class TerminalProgress : public ProgressDisplay {
 public:
  TerminalProgress(int Fd, std::string Name);
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void SetBarValue(int) override {}
  void SetPercentText(const std::string& Text) override;
  std::string PercentText() const override { return PercentText_; }
  bool DecryptDisplayOn() const override { return DecryptDisplayOn_; }
  void DoEvents() override {}

  // The switch that the decrypt command turns on for the full decryption.
  void SetDecryptDisplay(bool On) { DecryptDisplayOn_ = On; }
  // Erases the line, if one was shown.
  void Finish();

 private:
  void Put(const std::string& Text);

  int Fd_;
  std::string Name_;
  std::string PercentText_;
  std::string::size_type ShownWidth_ = 0;
  bool DecryptDisplayOn_ = false;
};

}  // namespace quenmire
