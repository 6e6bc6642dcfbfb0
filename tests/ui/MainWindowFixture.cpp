#include "MainWindowFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

void MainWindowFixture::SetUp() {
  ASSERT_TRUE(Folder.isValid());
}

void MainWindowFixture::TearDown() {
  Window.reset();
  EXPECT_TRUE(Folder.remove());
}

void MainWindowFixture::Start(const QString& Argument) {
  Window = std::make_unique<frmMain>(Dialogs, Argument);
  Window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
}

QString MainWindowFixture::MakeFile(const QString& Name, const QByteArray& Contents) const {
  QFile File(PathOf(Name));
  EXPECT_TRUE(File.open(QIODevice::WriteOnly));
  EXPECT_EQ(File.write(Contents), Contents.size());
  return File.fileName();
}

QByteArray MainWindowFixture::Contents(const QString& Path) const {
  QFile File(Path);
  EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Path.toStdString();
  return File.readAll();
}

QStringList MainWindowFixture::Listing() const {
  return QDir(Folder.path())
      .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                 QDir::Name);
}

void MainWindowFixture::Load(const QString& Name) {
  Dialogs.Choices.push_back({PathOf(Name), Name});
  Trigger("mnuFileOpen");
}

void MainWindowFixture::TypeKey(const QString& Key) {
  QTest::keyClicks(Get<QLineEdit>("txtPassword"), Key);
}

void MainWindowFixture::Trigger(const char* ActionName) {
  Get<QAction>(ActionName)->trigger();
}

WindowState MainWindowFixture::LoadedState(const QString& Name) const {
  WindowState S;
  S.Label1 = QStringLiteral("Loaded file:");
  S.Label4 = Name;
  S.KeyControls = Group::On;
  S.Menu = true;
  S.lblMessage = QStringLiteral(" ");
  S.txtFileName = PathOf(Name);
  return S;
}
