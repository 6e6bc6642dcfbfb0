#include <QApplication>

#include "LockPicture.h"
#include "QtDialogService.h"
#include "StartupArgument.h"
#include "frmMain.h"

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quenmire"));
  QApplication::setDesktopFileName(QStringLiteral("quenmire"));
  QApplication::setWindowIcon(LockIcon());
  QtDialogService Dialogs;
  frmMain Window(Dialogs, StartupArgument(QCoreApplication::arguments()));
  Window.show();
  return QApplication::exec();
}
