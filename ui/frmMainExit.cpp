// The About and Exit commands and the end of the program.
#include <QCloseEvent>
#include <QCoreApplication>

#include "frmAbout.h"
#include "frmMain.h"

void frmMain::AboutCommand() {
  if (!mnuAyuda->isEnabled()) return;
  if (About.isNull()) About = new frmAbout(this);
  About->show();
  About->raise();
  About->activateWindow();
}

void frmMain::ExitCommand() {
  if (!mnuSalir->isEnabled()) return;
  EndProgram();
}

// Closing the window ends the program. While a command runs, the close is
// taken at once and the command is abandoned at its next event pump.
void frmMain::closeEvent(QCloseEvent* Event) {
  Event->accept();
  if (About) About->close();
  if (Running) {
    Abandoned = true;
    return;
  }
  QCoreApplication::quit();
}

void frmMain::EndProgram() {
  if (About) About->close();
  close();
  QCoreApplication::quit();
}
