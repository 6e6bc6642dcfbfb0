#include "ui/RunProgram.h"

#include <QApplication>
#include <QTimer>

#include "engine/ProcessProtection.h"
#include "ui/LockPicture.h"
#include "ui/QtDialogService.h"
#include "ui/StartupArgument.h"
#include "ui/frmMain.h"

int RunProgram(int Count, char** Arguments, const std::function<void(frmMain&)>& WhenShown) {
  // No core file, no debugger, the stack's top locked: before the window
  // exists, so before a key can be typed.
  ProtectProcess();
  const QByteArray Argument = StartupArgument(Count, Arguments);
  // QApplication keeps a reference to the count for its whole life.
  int QtCount = Count > 0 ? 1 : 0;
  QApplication App(QtCount, Arguments);
  QApplication::setApplicationName(QStringLiteral("Quenmire"));
  QApplication::setDesktopFileName(QStringLiteral("quenmire"));
  QApplication::setWindowIcon(LockIcon());
  QtDialogService Dialogs;
  frmMain Window(Dialogs, Argument);
  Window.show();
  if (WhenShown) QTimer::singleShot(0, &Window, [&Window, &WhenShown] { WhenShown(Window); });
  return QApplication::exec();
}
