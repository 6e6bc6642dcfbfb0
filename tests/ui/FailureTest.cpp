// Failures the file commands report beyond the checks: each is a critical
// message box with the command's own text, after which the window is as
// after a refused check; never a success message.
#include <QCheckBox>
#include <QLineEdit>

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"

using FailureTest = MainWindowFixture;

TEST_F(FailureTest, ATakenTargetNameIsReportedAndBothFilesStayAsTheyWere) {
  MakeFile("a.txt", "plain");
  MakeFile("a.txt.qnm", "someone else's file");
  Start();
  Load("a.txt");
  TypeKey("key");
  const WindowState Loaded = State();

  Trigger("mnuEnc");
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Icon, QMessageBox::Critical);
  EXPECT_FALSE(Dialogs.Messages[0].Title.isEmpty());
  EXPECT_TRUE(Dialogs.Messages[0].Text.contains("a.txt.qnm"))
      << Dialogs.Messages[0].Text.toStdString();
  WindowState After = Loaded;
  After.lblMessage = "";
  EXPECT_EQ(State(), After);
  EXPECT_EQ(Contents(PathOf("a.txt")), "plain");
  EXPECT_EQ(Contents(PathOf("a.txt.qnm")), "someone else's file");
}

TEST_F(FailureTest, AKeyThatCannotBeStoredIsReportedWithTheFocusOnTheKey) {
  MakeFile("a.txt", "plain");
  Start();
  Load("a.txt");
  Get<QLineEdit>("txtPassword")->setText(QString::fromUtf8("ключ"));
  Get<QCheckBox>("Check1")->setFocus();
  const WindowState Loaded = State();

  Trigger("mnuEnc");
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Icon, QMessageBox::Critical);
  EXPECT_FALSE(Dialogs.Messages[0].Text.isEmpty());
  WindowState After = Loaded;
  After.lblMessage = "";
  EXPECT_EQ(State(), After);
  EXPECT_TRUE(KeyBoxHasFocus());
  EXPECT_EQ(Listing(), QStringList({"a.txt"}));
  EXPECT_EQ(Contents(PathOf("a.txt")), "plain");
}
