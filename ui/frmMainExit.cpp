// The About and Exit commands and the end of the program.
#include <QCloseEvent>
#include <QCoreApplication>

#include "ui/frmAbout.h"
#include "ui/frmMain.h"

void frmMain::AboutCommand() {
  if (!mnuAyuda->isEnabled()) return;
  if (About_.isNull()) About_ = new frmAbout(this);
  About_->show();
  About_->raise();
  About_->activateWindow();
}

void frmMain::ExitCommand() {
  if (!mnuSalir->isEnabled()) return;
  EndProgram();
}

// Closing the window ends the program. While a command runs, the close is
// taken at once and the command is abandoned at its next event pump.
void frmMain::closeEvent(QCloseEvent* Event) {
  Event->accept();
  if (About_) About_->close();
  if (Running_) {
    Abandoned_ = true;
    return;
  }
  WipeKeyBox();
  QCoreApplication::quit();
}

void frmMain::EndProgram() {
  WipeKeyBox();
  if (About_) About_->close();
  close();
  QCoreApplication::quit();
}
