// The window as the engine's progress display. The engine reports every
// 16-byte block; the display work per block is kept to a comparison or two,
// and pending window events run at most every EventIntervalMs, because
// running them after every block would cost more than the cipher itself.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>

#include "CommandAbandoned.h"
#include "frmMain.h"

void frmMain::SetBarValue(int Percent) {
  if (ProgressBar1->value() != Percent) ProgressBar1->setValue(Percent);
}

// The label changes about a hundred times a command; the engine sets and
// reads it after every block, so both sides work on the plain string.
void frmMain::SetPercentText(const std::string& Text) {
  if (Text == ShownPercent) return;
  ShownPercent = Text;
  Label2->setText(QString::fromStdString(Text));
}

std::string frmMain::PercentText() const {
  return ShownPercent;
}

void frmMain::ClearProgress() {
  ProgressBar1->setValue(0);
  Label2->clear();
  ShownPercent.clear();
}

bool frmMain::DecryptDisplayOn() const {
  return Check2->isChecked();
}

// The first call of a command always lets events run, so the window shows
// the running command at once; after that at most every EventIntervalMs.
// Once the window has been closed, the next call abandons the command.
void frmMain::DoEvents() {
  if (!SinceEvents.isValid() || SinceEvents.elapsed() >= EventIntervalMs) {
    QCoreApplication::processEvents();
    SinceEvents.start();
  }
  if (Abandoned) throw CommandAbandoned{};
}
