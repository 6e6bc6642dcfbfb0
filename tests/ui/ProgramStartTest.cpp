// The desktop program started through its own start-up path (RunProgram, as
// main calls it) with file names that Qt would take for its own options:
// exactly that file is loaded, and Qt takes nothing from the command line.
// Each case makes and ends its own QApplication, so these tests have a main
// of their own, without one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStyle>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "ui/FileNameBox.h"
#include "ui/RunProgram.h"
#include "ui/frmMain.h"

namespace {

struct Started {
  QByteArray LoadedPath;
  QString FileTitle;
  bool KeyBoxShown = false;
  Qt::LayoutDirection Direction = Qt::LeftToRight;
  QString Style;
  QString Platform;
  QStringList Warnings;
};

QStringList* Warnings = nullptr;

void CollectWarnings(QtMsgType Type, const QMessageLogContext&, const QString& Text) {
  if (Type != QtDebugMsg && Type != QtInfoMsg && Warnings != nullptr) Warnings->append(Text);
}

// Runs the program with Arguments after its name, reads the window once it
// shows, and ends the program.
Started RunWith(const std::vector<std::string>& Arguments) {
  std::vector<std::string> Texts = {"quenmire"};
  Texts.insert(Texts.end(), Arguments.begin(), Arguments.end());
  std::vector<char*> Argv;
  for (std::string& Text : Texts) Argv.push_back(Text.data());
  Argv.push_back(nullptr);

  Started Seen;
  // Warnings Qt gives while starting, such as one for a style it does not
  // know.
  Warnings = &Seen.Warnings;
  const QtMessageHandler Previous = qInstallMessageHandler(&CollectWarnings);
  const int Code =
      RunProgram(static_cast<int>(Texts.size()), Argv.data(), [&Seen](frmMain& Window) {
        Seen.LoadedPath = Window.findChild<FileNameBox*>(QStringLiteral("txtFileName"))->Path();
        Seen.FileTitle = Window.findChild<QLabel*>(QStringLiteral("Label4"))->text();
        Seen.KeyBoxShown = Window.findChild<QWidget*>(QStringLiteral("txtPassword"))->isVisible();
        Seen.Direction = QApplication::layoutDirection();
        Seen.Style = QApplication::style()->name();
        Seen.Platform = QGuiApplication::platformName();
        Window.ExitCommand();
      });
  qInstallMessageHandler(Previous);
  Warnings = nullptr;
  EXPECT_EQ(Code, 0);
  return Seen;
}

}  // namespace

TEST(ProgramStartTest, AFileNamedLikeAQtOptionIsLoadedAndQtTakesNothing) {
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  const QString Before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Folder.path()));
  const Started Plain = RunWith({});
  ASSERT_TRUE(Plain.LoadedPath.isEmpty());

  const struct {
    std::vector<std::string> Arguments;
    QByteArray Path;
  } Cases[] = {
      {{"-reverse"}, "-reverse"},
      {{"-style", "x"}, "-style x"},
      {{"-style", "windows"}, "-style windows"},
      {{"-platform", "minimal"}, "-platform minimal"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Path.toStdString());
    const Started Seen = RunWith(Case.Arguments);
    EXPECT_EQ(Seen.LoadedPath, Case.Path);
    EXPECT_EQ(Seen.FileTitle, QString::fromUtf8(Case.Path));
    EXPECT_TRUE(Seen.KeyBoxShown);
    // What Qt would have changed, had it read these as its options.
    EXPECT_EQ(Seen.Direction, Qt::LeftToRight);
    EXPECT_EQ(Seen.Style.toStdString(), Plain.Style.toStdString());
    EXPECT_EQ(Seen.Platform.toStdString(), Plain.Platform.toStdString());
    EXPECT_EQ(Seen.Warnings.join('\n').toStdString(), Plain.Warnings.join('\n').toStdString());
  }
  QDir::setCurrent(Before);
}
