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

void frmMain::SetPercentText(const std::string& Text) {
  const QString Caption = QString::fromStdString(Text);
  if (Label2->text() != Caption) Label2->setText(Caption);
}

std::string frmMain::PercentText() const {
  return Label2->text().toStdString();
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
