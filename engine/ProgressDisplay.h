#pragma once

#include <string>

// What the cipher engine needs of the window that shows its progress: the
// progress bar, the percent label (written and read back), the switch that
// says whether decryption progress is shown, and a way to let pending window
// events run. The engine knows no GUI toolkit; the main window, the
// command-line program and the tests each implement this.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;

  // Sets the progress bar (ProgressBar1) to Percent, 0 to 100.
  virtual void SetBarValue(int Percent) = 0;
  // Sets the caption of the percent label (Label2).
  virtual void SetPercentText(const std::string& Text) = 0;
  // Reads the caption of the percent label back.
  virtual std::string PercentText() const = 0;
  // Whether the decrypt display switch (Check2) is on.
  virtual bool DecryptDisplayOn() const = 0;
  // Lets pending window events run. May throw to abandon the running command.
  virtual void DoEvents() = 0;
};
