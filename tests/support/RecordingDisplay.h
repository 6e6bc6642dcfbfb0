#pragma once
// A progress display for tests: records what the engine shows, with the
// decrypt switch held as the window holds its hidden check box, and can
// abandon the command at a chosen event (as closing the window does).

#include <string>
#include <vector>

#include "engine/ProgressDisplay.h"

namespace quenmire::testing {

class RecordingDisplay : public ProgressDisplay {
 public:
  void SetBarValue(int Percent) override { Bars.push_back(Percent); }
  void SetPercentText(const std::string& Text) override {
    Texts.push_back(Text);
    Percent = Text;
  }
  std::string PercentText() const override { return Percent; }
  bool DecryptDisplayOn() const override { return Switch; }
  void DoEvents() override {
    if (++Events == ThrowAtEvent) throw Abandoned{};
  }

  struct Abandoned {};
  std::vector<int> Bars;
  std::vector<std::string> Texts;
  std::string Percent;
  bool Switch = false;
  int Events = 0;
  int ThrowAtEvent = -1;  // the event that throws Abandoned; -1: none
};

}  // namespace quenmire::testing
