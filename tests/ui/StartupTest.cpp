/*
 * Checks how the start-up argument bytes become the window's loaded path. StartupArgument joins
 * the bytes after the program name with single blanks, and the fixture's Start passes such text to
 * a new window. The window drops the double quotes, keeps the blanks and takes the file title from
 * after the last slash. A text holding two file names is one path to a file that does not exist,
 * and the commands refuse it.
 */
#include <QFile>
#include <QLineEdit>
#include <vector>

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"
#include "ui/StartupArgument.h"

// Each case passes the vector's size as the count. The empty list therefore has a count of 0 and
// no program name, and it gives an empty text like a program name alone.
TEST(StartupArgumentTest, JoinsTheArgumentBytesAfterTheProgramNameWithSingleBlanks) {
  const struct {
    std::vector<const char*> Arguments;
    QByteArray Text;
  } Cases[] = {
      {{}, ""},
      {{"quenmire"}, ""},
      {{"quenmire", "/tmp/a.txt"}, "/tmp/a.txt"},
      {{"quenmire", "/tmp/My", "Files/a", "b.txt"}, "/tmp/My Files/a b.txt"},
      {{"quenmire", "/tmp/a  b.txt"}, "/tmp/a  b.txt"},
      // Names that Qt would take for its own options are file names here.
      {{"quenmire", "-reverse"}, "-reverse"},
      {{"quenmire", "-style", "fusion"}, "-style fusion"},
      {{"quenmire", "-platform", "offscreen"}, "-platform offscreen"},
      // Bytes that are not valid UTF-8 come through unchanged.
      {{"quenmire", "/tmp/\xff\xfe.txt"}, "/tmp/\xff\xfe.txt"},
  };
  for (const auto& Case : Cases) {
    const QByteArray Text =
        StartupArgument(static_cast<int>(Case.Arguments.size()), Case.Arguments.data());
    EXPECT_EQ(Text, Case.Text) << Case.Text.toStdString();
  }
}

using StartupTest = MainWindowFixture;

TEST_F(StartupTest, WithoutArgumentOrWithBlanksOnlyTheWindowIsInStart) {
  for (const char* Argument : {"", " ", "    "}) {
    // Blank-only text counts as no argument, so each run must match the default WindowState
    // exactly.
    Start(Argument);
    EXPECT_EQ(State(), WindowState{}) << '"' << Argument << '"';
  }
}

TEST_F(StartupTest, AnArgumentIsLoadedWithItsQuotesRemovedAndItsBlanksKept) {
  const QString Path = PathOf("My Files/a b.txt");
  // No file is made at this path, yet the window shows it as loaded. The blanks in "My Files" and
  // "a b.txt" survive the quotes' removal.
  Start('"' + QFile::encodeName(Path) + '"');
  WindowState Expected;
  Expected.Label1 = "Loaded file:";
  Expected.Label4 = "a b.txt";
  Expected.KeyControls = Group::On;
  Expected.Menu = true;
  Expected.txtFileName = Path;
  EXPECT_EQ(State(), Expected);
  EXPECT_TRUE(KeyBoxHasFocus());
}

TEST_F(StartupTest, QuotesInsideThePathAreRemovedAndOuterBlanksKept) {
  // Quotes are dropped wherever they stand, so x"y" becomes xy. The outer blanks stay, and the
  // title keeps the trailing one.
  Start(" /tmp/x\"y\".txt ");
  EXPECT_EQ(Get<QLineEdit>("txtFileName")->text(), " /tmp/xy.txt ");
  EXPECT_EQ(State().Label4, "xy.txt ");
}

// Label4 shows everything after the last '/'.
TEST_F(StartupTest, TheFileTitleIsWhatFollowsTheLastSlash) {
  const struct {
    const char* Path;
    const char* Title;
  } Cases[] = {
      {"/home/me/report.doc", "report.doc"},
      {"/home/me/My Files/a b.txt", "a b.txt"},
      {"report.doc", "report.doc"},
      {"/home/me/", ""},
      {"", ""},
      {"C:\\Data\\report.doc", "C:\\Data\\report.doc"},
      {"/tmp/\xff\xfe.txt", "\xef\xbf\xbd\xef\xbf\xbd.txt"},
  };
  // A backslash is no separator here, so the whole Windows-style path is its own title. A trailing
  // slash leaves an empty title, and invalid UTF-8 bytes show as replacement characters.
  for (const auto& Case : Cases) {
    Start(Case.Path);
    EXPECT_EQ(State().Label4, QString::fromUtf8(Case.Title)) << Case.Path;
  }
}

TEST_F(StartupTest, TwoFileNamesAreOnePathThatTheCommandsReportAsNonexistent) {
  MakeFile("a.txt", "alpha");
  MakeFile("b.txt", "beta");
  // Joined by a blank, the two paths name no single file. Encrypt then shows one refusal, and both
  // files stay in the folder unchanged.
  Start(QFile::encodeName(PathOf("a.txt") + ' ' + PathOf("b.txt")));
  TypeKey("key");
  Trigger("mnuEnc");
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Title, "Bad file");
  EXPECT_EQ(Dialogs.Messages[0].Text, "Incorrect or nonexistent filename!");
  EXPECT_EQ(Listing(), QStringList({"a.txt", "b.txt"}));
}
