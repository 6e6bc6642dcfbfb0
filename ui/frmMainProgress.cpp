// The window as the engine's progress display. The engine reports every
// 16-byte block; the display work per block is kept to a comparison or two,
// and pending window events run at most every EventIntervalMs, because
// running them after every block would cost more than the cipher itself.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>

#include "ui/CommandAbandoned.h"
#include "ui/frmMain.h"

void frmMain::SetBarValue(int Percent) {
  if (ProgressBar1->value() != Percent) ProgressBar1->setValue(Percent);
}

// The label changes about a hundred times a command; the engine sets and
// reads it after every block, so both sides work on the plain string.
void frmMain::SetPercentText(const std::string& Text) {
  if (Text == ShownPercent_) return;
  ShownPercent_ = Text;
  Label2->setText(QString::fromStdString(Text));
}

std::string frmMain::PercentText() const {
  return ShownPercent_;
}

void frmMain::ClearProgress() {
  ProgressBar1->setValue(0);
  Label2->clear();
  ShownPercent_.clear();
}

bool frmMain::DecryptDisplayOn() const {
  return Check2->isChecked();
}

// The first call of a command always lets events run, so the window shows
// the running command at once; after that at most every EventIntervalMs.
// The clock is read only every BlocksPerClockCheck calls (well under a
// millisecond of cipher work), since reading it costs more than the rest of
// the call. Once the window has been closed (by an event, or by whoever
// else the command calls), the next call abandons the command.
void frmMain::DoEvents() {
  if (Abandoned_) throw CommandAbandoned{};
  if (SinceEvents_.isValid() && ++BlocksSinceCheck_ < BlocksPerClockCheck) return;
  BlocksSinceCheck_ = 0;
  if (SinceEvents_.isValid() && SinceEvents_.elapsed() < EventIntervalMs) return;
  QCoreApplication::processEvents();
  SinceEvents_.start();
  if (Abandoned_) throw CommandAbandoned{};
}
