// Takes the pictures of the windows that the README shows: the main window
// with a file loaded and a key typed, the key box's context menu, the window
// with a generated key and the estimate's tooltip, the window after Encrypt,
// and the about box. It drives the real windows the way a user would (the
// key is typed into the key box, the menu opened with a right-click, Encrypt
// pressed there with Ctrl+E) on a sample file in a temporary folder, which
// is removed again at the end. The keys are made up at random for each run
// and never written anywhere.
//   quenmire-screenshots OUTPUT-FOLDER
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWindow>
#include <cstdio>

#include "ui/LockPicture.h"
#include "ui/QtDialogService.h"
#include "ui/frmAbout.h"
#include "ui/frmMain.h"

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

// Window with a popup of its own (a menu or a tooltip) where the screen
// shows it, on a transparent ground.
bool SaveWithPopup(QWidget* Window, QWidget* Popup, const QDir& Output, const char* Name) {
  Settle();
  const QRect Area = Window->geometry().united(Popup->geometry());
  QPixmap Picture(Area.size());
  Picture.fill(Qt::transparent);
  {
    QPainter Painter(&Picture);
    Painter.drawPixmap(Window->geometry().topLeft() - Area.topLeft(), Window->grab());
    Painter.drawPixmap(Popup->geometry().topLeft() - Area.topLeft(), Popup->grab());
  }
  const QString Path = Output.filePath(QString::fromLatin1(Name));
  if (!Picture.save(Path, "PNG")) return Fail("cannot write a picture");
  std::printf("%s\n", qPrintable(QDir::current().relativeFilePath(Path)));
  return true;
}

// Shows the key box's tooltip (the strength estimate) below the box, as when
// the pointer rests on it, and takes the picture. The window is settled
// first: a tooltip goes away when the window's activation changes.
bool SaveWithToolTip(QWidget* Window, QLineEdit* Key, const QDir& Output, const char* Name) {
  Settle();
  QToolTip::showText(Key->mapToGlobal(QPoint(Key->width() / 4, Key->height())), Key->toolTip(),
                     Key);
  QWidget* Tip = nullptr;
  for (QWidget* Shown : QApplication::allWidgets())
    if (Shown->objectName() == QLatin1String("qtooltip_label") && Shown->isVisible()) Tip = Shown;
  if (Tip == nullptr) return Fail("the key box's tooltip did not show");
  const bool Saved = SaveWithPopup(Window, Tip, Output, Name);
  QToolTip::hideText();
  return Saved;
}

// Right-clicks the key box, takes the picture of its menu, and picks
// "Generate a strong key"; then takes the window with the new key and its
// estimate. The key box is emptied again and See key unticked.
bool TakeKeyPictures(QWidget* Window, QLineEdit* Key, const QDir& Output) {
  const QPoint Inside(Key->width() / 3, Key->height() / 2);
  QTest::mouseClick(Window->windowHandle(), Qt::RightButton, {}, Key->mapTo(Window, Inside));
  auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (Menu == nullptr) return Fail("the key box's menu did not open");
  if (!SaveWithPopup(Window, Menu, Output, "main-key-menu.png")) return false;
  QAction* Generate = Menu->findChild<QAction*>(QStringLiteral("mnuGenerateKey"));
  if (Generate == nullptr) return Fail("no \"Generate a strong key\" entry");
  QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Generate).center());
  if (!SaveWithToolTip(Window, Key, Output, "main-strong-key.png")) return false;
  Key->clear();
  Window->findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(false);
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
  if (!SaveWithToolTip(&Window, Key, Output, "main-loaded.png")) return false;
  Key->clear();
  if (!TakeKeyPictures(&Window, Key, Output)) return false;
  QTest::keyClicks(Key, RandomKey());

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
