// The checks both commands make before they touch the file: each refusal is
// a critical message box shown while the command's wait state is on screen,
// after which the window is as it was, with the status line and progress
// cleared.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"
#include "ui/TextColour.h"

namespace {

struct CheckCase {
  const char* Name;
  const char* Key;
  const char* Command;  // mnuEnc or mnuDes
  const char* Text;
  const char* Title;
};

const CheckCase Cases[] = {
    {"missing.txt", "key", "mnuEnc", "Incorrect or nonexistent filename!", "Bad file"},
    {"missing.txt.qnm", "key", "mnuDes", "Incorrect or nonexistent filename!", "Bad file"},
    {"folder", "key", "mnuEnc", "Incorrect or nonexistent filename!", "Bad file"},
    {"folder", "key", "mnuDes", "Incorrect or nonexistent filename!", "Bad file"},
    {".hidden", "key", "mnuEnc", "Incorrect or nonexistent filename!", "Bad file"},
    {".hidden.qnm", "key", "mnuDes", "Incorrect or nonexistent filename!", "Bad file"},
    {"a.txt", "", "mnuEnc", "Key required to encrypt!", "Key lack"},
    {"a.txt.qnm", "", "mnuDes", "Key required to decrypt!", "Key lack"},
};

}  // namespace

using CheckFailureTest = MainWindowFixture;

TEST_F(CheckFailureTest, EachRefusedCheckShowsItsMessageAndLeavesTheStateAsItWas) {
  MakeFile("a.txt", "alpha");
  MakeFile("a.txt.qnm", QByteArray(32, 'x'));
  MakeFile(".hidden", "hidden");
  MakeFile(".hidden.qnm", QByteArray(32, 'x'));
  ASSERT_TRUE(QDir(Folder.path()).mkdir("folder"));
  const QStringList Before = Listing();

  for (const CheckCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Command) + " on " + Case.Name);
    Dialogs.Messages.clear();
    Start();
    Load(Case.Name);
    TypeKey(Case.Key);
    Get<QCheckBox>("Check1")->setFocus();
    const WindowState Loaded = State();

    Trigger(Case.Command);

    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    const FakeDialogs::Message& Shown = Dialogs.Messages[0];
    EXPECT_EQ(Shown.Icon, QMessageBox::Critical);
    EXPECT_EQ(Shown.Text, Case.Text);
    EXPECT_EQ(Shown.Title, Case.Title);
    WindowState WhileShown = Loaded;
    WhileShown.lblMessage = "Processing, wait...";
    WhileShown.MessageColour = MenuTextColour();
    WhileShown.Pointer = Qt::WaitCursor;
    EXPECT_EQ(Shown.WhileShown, WhileShown);

    WindowState After = Loaded;
    After.lblMessage = "";
    EXPECT_EQ(State(), After);
    // Only a missing key takes the focus to the key box.
    EXPECT_EQ(KeyBoxHasFocus(), QString(Case.Title) == "Key lack");
  }
  EXPECT_EQ(Listing(), Before);
  EXPECT_EQ(Contents(PathOf("a.txt")), "alpha");
}

// A refused check after a finished command clears the progress it left.
TEST_F(CheckFailureTest, ARefusedCheckClearsTheProgressOfTheCommandBefore) {
  MakeFile("a.txt", "alpha");
  Start();
  Load("a.txt");
  TypeKey("key");
  Trigger("mnuEnc");
  ASSERT_EQ(State().Label2, "100 %");
  ASSERT_TRUE(QFile::remove(PathOf("a.txt.qnm")));

  Trigger("mnuDes");
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Title, "Bad file");
  EXPECT_EQ(Dialogs.Messages[0].WhileShown.ProgressBar1, 0);
  EXPECT_EQ(Dialogs.Messages[0].WhileShown.Label2, "");
  const WindowState After = State();
  EXPECT_EQ(After.lblMessage, "");
  EXPECT_EQ(After.ProgressBar1, 0);
  EXPECT_EQ(After.Label2, "");
  EXPECT_EQ(After.Label5, "a.txt.qnm");
  EXPECT_EQ(After.KeyControls, Group::On);
}
