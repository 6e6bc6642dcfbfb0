// Takes the pictures of the windows that the README shows: the main window
// with a file loaded, the same window after Encrypt, and the about box. It
// drives the real windows the way a user would (the key is typed into the
// key box and Encrypt is pressed there with Ctrl+E) on a sample file in a
// temporary folder, which is removed again at the end. The key is made up
// at random for each run and never written anywhere.
//   quenmire-screenshots OUTPUT-FOLDER
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "LockPicture.h"
#include "QtDialogService.h"
#include "frmAbout.h"
#include "frmMain.h"

namespace {

bool Fail(const char* What) {
  std::fprintf(stderr, "quenmire-screenshots: %s\n", What);
  return false;
}

// Lets the window system catch up, so that what is grabbed is what shows.
void Settle() {
  for (int Round = 0; Round < 5; ++Round) {
    QApplication::processEvents();
    QTest::qWait(20);
  }
}

bool Save(QWidget* Window, const QDir& Output, const char* Name) {
  Settle();
  const QString Path = Output.filePath(QString::fromLatin1(Name));
  if (!Window->grab().save(Path, "PNG")) return Fail("cannot write a picture");
  std::printf("%s\n", qPrintable(QDir::current().relativeFilePath(Path)));
  return true;
}

QString RandomKey() {
  static const char Letters[] = "abcdefghijkmnopqrstuvwxyz23456789";
  QString Key;
  for (int I = 0; I < 10; ++I)
    Key += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)]);
  return Key;
}

bool TakePictures(const QDir& Output) {
  QTemporaryDir Folder;
  if (!Folder.isValid()) return Fail("cannot make a temporary folder");
  const QString Sample = Folder.filePath(QStringLiteral("quarterly report.txt"));
  {
    QFile File(Sample);
    if (!File.open(QIODevice::WriteOnly)) return Fail("cannot write the sample file");
    for (int Line = 1; Line <= 200; ++Line)
      File.write(QByteArray("Line ") + QByteArray::number(Line) + " of the quarterly report.\n");
  }

  QtDialogService Dialogs;
  frmMain Window(Dialogs, QFile::encodeName(Sample));
  Window.show();
  if (!QTest::qWaitForWindowExposed(&Window)) return Fail("the main window did not show");
  Window.activateWindow();
  auto* Key = Window.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
  if (Key == nullptr || !Key->isVisible()) return Fail("no key box");
  QTest::keyClicks(Key, RandomKey());
  if (!Save(&Window, Output, "main-loaded.png")) return false;

  QTest::keyClick(Key, Qt::Key_E, Qt::ControlModifier);
  if (!QFile::exists(Sample + QStringLiteral(".qnm"))) return Fail("Encrypt did not run");
  if (!Save(&Window, Output, "main-encrypted.png")) return false;

  Window.findChild<QAction*>(QStringLiteral("mnuAyuda"))->trigger();
  auto* About = Window.findChild<frmAbout*>();
  if (About == nullptr || !QTest::qWaitForWindowExposed(About))
    return Fail("the about box did not show");
  if (!Save(About, Output, "about.png")) return false;
  About->close();
  Key->clear();
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  QApplication::setWindowIcon(LockIcon());
  const QStringList Arguments = QCoreApplication::arguments();
  if (Arguments.size() != 2) {
    std::fprintf(stderr, "usage: quenmire-screenshots OUTPUT-FOLDER\n");
    return 2;
  }
  const QDir Output(Arguments[1]);
  if (!Output.exists() && !QDir().mkpath(Output.path())) {
    Fail("cannot make the output folder");
    return 1;
  }
  return TakePictures(Output) ? 0 : 1;
}
