#include <QLineEdit>

#include "FileTitle.h"
#include "MainWindowFixture.h"
#include "QtPrinting.h"
#include "StartupArgument.h"

TEST(StartupArgumentTest, JoinsTheArgumentsAfterTheProgramNameWithSingleBlanks) {
  EXPECT_EQ(StartupArgument({"quenmire"}), "");
  EXPECT_EQ(StartupArgument({"quenmire", "/tmp/a.txt"}), "/tmp/a.txt");
  EXPECT_EQ(StartupArgument({"quenmire", "/tmp/My", "Files/a", "b.txt"}), "/tmp/My Files/a b.txt");
  EXPECT_EQ(StartupArgument({"quenmire", "/tmp/a  b.txt"}), "/tmp/a  b.txt");
}

TEST(FileTitleTest, IsWhatFollowsTheLastSlash) {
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
  };
  for (const auto& Case : Cases) EXPECT_EQ(FileTitleOf(Case.Path), Case.Title) << Case.Path;
}

using StartupTest = MainWindowFixture;

TEST_F(StartupTest, WithoutArgumentOrWithBlanksOnlyTheWindowIsInStart) {
  for (const char* Argument : {"", " ", "    "}) {
    Start(Argument);
    EXPECT_EQ(State(), WindowState{}) << '"' << Argument << '"';
  }
}

TEST_F(StartupTest, AnArgumentIsLoadedWithItsQuotesRemovedAndItsBlanksKept) {
  const QString Path = PathOf("My Files/a b.txt");
  Start('"' + Path + '"');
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
  Start(" /tmp/x\"y\".txt ");
  EXPECT_EQ(Get<QLineEdit>("txtFileName")->text(), " /tmp/xy.txt ");
  EXPECT_EQ(State().Label4, "xy.txt ");
}

TEST_F(StartupTest, TwoFileNamesAreOnePathThatTheCommandsReportAsNonexistent) {
  MakeFile("a.txt", "alpha");
  MakeFile("b.txt", "beta");
  Start(PathOf("a.txt") + ' ' + PathOf("b.txt"));
  TypeKey("key");
  Trigger("mnuEnc");
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Title, "Bad file");
  EXPECT_EQ(Dialogs.Messages[0].Text, "Incorrect or nonexistent filename!");
  EXPECT_EQ(Listing(), QStringList({"a.txt", "b.txt"}));
}
