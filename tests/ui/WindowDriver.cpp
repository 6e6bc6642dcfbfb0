// The desktop program as a user works it, for tests that need the real
// program from start to end: it starts exactly as quenmire does (the same
// RunProgram, so the same start-up argument handling), types a key into the
// key box, presses Ctrl+E and, once the command has ended, writes the status
// line to standard output and presses Ctrl+Q. The key is fixed here so that
// no key ever appears on a command line.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

#include "ui/RunProgram.h"
#include "ui/frmMain.h"

namespace {

constexpr const char* DriverKey = "window driver key";

void WorkTheWindow(frmMain& Window) {
  auto* Key = Window.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
  auto* Message = Window.findChild<QLabel*>(QStringLiteral("lblMessage"));
  if (!QTest::qWaitForWindowExposed(&Window) || Key == nullptr || Message == nullptr ||
      !Key->isVisible()) {
    std::fprintf(stderr, "window-driver: no file loaded, or no key box\n");
    QCoreApplication::exit(2);
    return;
  }
  // Shortcuts reach only the active window; on a display without a window
  // manager nobody else makes it active.
  Window.activateWindow();
  if (!QTest::qWaitForWindowActive(&Window)) {
    std::fprintf(stderr, "window-driver: the window did not become active\n");
    QCoreApplication::exit(2);
    return;
  }
  QTest::keyClicks(Key, QString::fromLatin1(DriverKey));
  QTest::keyClick(Key, Qt::Key_E, Qt::ControlModifier);
  std::printf("%s\n", Message->text().toUtf8().constData());
  std::fflush(stdout);
  QTest::keyClick(&Window, Qt::Key_Q, Qt::ControlModifier);
}

}  // namespace

int main(int argc, char* argv[]) {
  return RunProgram(argc, argv, WorkTheWindow);
}
