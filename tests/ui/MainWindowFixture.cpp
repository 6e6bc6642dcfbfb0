/*
 * Gives each test a temporary folder, a frmMain built on the fake dialogs, and helpers that write,
 * read and list files. Paths can be given either as Qt text or as raw bytes. The byte helpers go
 * through std streams and dirent, so names that are not valid UTF-8 are used exactly as they are.
 * Load queues a dialog answer and then triggers the open action, and LoadedState describes the
 * window a load of that name should leave.
 */
#include "tests/ui/MainWindowFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <dirent.h>

void MainWindowFixture::SetUp() {
  // Every helper builds paths inside Folder, so a folder that could not be made stops the test
  // here.
  ASSERT_TRUE(Folder.isValid());
}

// Removed as bytes: Qt's own removal skips names that are not valid UTF-8.
void MainWindowFixture::TearDown() {
  // The window is destroyed before the folder and the files it loaded are removed.
  Window.reset();
  std::error_code Error;
  // The error_code overload reports a failure instead of throwing.
  std::filesystem::remove_all(QFile::encodeName(Folder.path()).toStdString(), Error);
  EXPECT_FALSE(Error) << Error.message();
}

void MainWindowFixture::Start(const QByteArray& Argument) {
  // The window gets the fixture's Dialogs, so every message and file choice goes to the fake.
  Window = std::make_unique<frmMain>(Dialogs, Argument);
  Window->show();
  // Waits until the window is on screen, so focus, painting and input in the tests act on a
  // visible window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
}

QString MainWindowFixture::MakeFile(const QString& Name, const QByteArray& Contents) const {
  QFile File(PathOf(Name));
  EXPECT_TRUE(File.open(QIODevice::WriteOnly));
  EXPECT_EQ(File.write(Contents), Contents.size());
  // Returns the full path.
  return File.fileName();
}

QByteArray MainWindowFixture::Contents(const QString& Path) const {
  QFile File(Path);
  EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Path.toStdString();
  return File.readAll();
}

std::vector<QByteArray> MainWindowFixture::ByteListing() const {
  std::vector<QByteArray> Names;
  DIR* Dir = opendir(QFile::encodeName(Folder.path()).constData());
  EXPECT_NE(Dir, nullptr);
  if (Dir == nullptr) return Names;
  while (const dirent* Entry = readdir(Dir)) {
    const QByteArray Name(Entry->d_name);
    if (Name != "." && Name != "..") Names.push_back(Name);
  }
  closedir(Dir);
  // readdir gives no fixed order, so the names are sorted to make listings comparable; "." and
  // ".." were dropped above.
  std::sort(Names.begin(), Names.end());
  return Names;
}

QStringList MainWindowFixture::Listing() const {
  QStringList Names;
  // Names that are not valid UTF-8 come back with replacement characters here; ByteListing keeps
  // them exact.
  for (const QByteArray& Name : ByteListing()) Names.append(QString::fromUtf8(Name));
  return Names;
}

QByteArray MainWindowFixture::BytePathOf(const QByteArray& Name) const {
  return QFile::encodeName(Folder.path()) + '/' + Name;
}

void MainWindowFixture::MakeFileAt(const QByteArray& Path, const QByteArray& Contents) const {
  std::ofstream File(Path.toStdString(), std::ios::binary);
  File.write(Contents.constData(), Contents.size());
  // The path is printed in hex because it may not be printable text.
  EXPECT_TRUE(File.good()) << Path.toHex().toStdString();
}

QByteArray MainWindowFixture::ContentsAt(const QByteArray& Path) const {
  std::ifstream File(Path.toStdString(), std::ios::binary);
  EXPECT_TRUE(File.is_open()) << Path.toHex().toStdString();
  const std::string Bytes{std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
  return QByteArray::fromStdString(Bytes);
}

void MainWindowFixture::Load(const QString& Name) {
  // The fake's answer pairs the full path with the name as shown.
  Dialogs.Choices.push_back({PathOf(Name), Name});
  Trigger("mnuFileOpen");
}

void MainWindowFixture::TypeKey(const QString& Key) {
  QTest::keyClicks(Get<QLineEdit>("txtPassword"), Key);
}

void MainWindowFixture::Trigger(const char* ActionName) {
  Get<QAction>(ActionName)->trigger();
}

// Fields not set here keep WindowState's defaults, so they are expected to be unchanged after a
// load.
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
