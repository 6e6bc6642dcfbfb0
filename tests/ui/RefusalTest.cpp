// The Decrypt command's two refusals and the states they lead to.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/QtPrinting.h"
#include "ui/TextColour.h"

using RefusalTest = MainWindowFixture;

namespace {

const char* const WrongKeyText =
    "Incorrect key or file     \r\nnot previously encrypted    \r\nProcess stopped";

}  // namespace

TEST_F(RefusalTest, ANameWithoutTheExtensionIsRefusedBeforeAnythingIsRead) {
  // The message ends with the last four characters of the full path.
  for (const char* Name : {"report.doc", "report.QNM", "x.qn", "x"}) {
    SCOPED_TRACE(Name);
    const QString Text = "It's not a encrypted file    \r\nProcess stopped" + PathOf(Name).right(4);
    Dialogs.Messages.clear();
    MakeFile(Name, "plain");
    Start();
    Load(Name);
    TypeKey("key");
    const WindowState Loaded = State();

    Trigger("mnuDes");
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(Dialogs.Messages[0].Title, "Bad file");
    EXPECT_EQ(Dialogs.Messages[0].Text, Text);
    WindowState WhileShown = Loaded;
    WhileShown.lblMessage = "Processing, wait...";
    WhileShown.MessageColour = MenuTextColour();
    WhileShown.Pointer = Qt::WaitCursor;
    EXPECT_EQ(Dialogs.Messages[0].WhileShown, WhileShown);

    WindowState Refused;  // Refused for the extension: the names stay on show
    Refused.Label4 = Name;
    EXPECT_EQ(State(), Refused);
    EXPECT_EQ(Contents(PathOf(Name)), "plain");
  }
}

TEST_F(RefusalTest, AWrongKeyIsRefusedWithTheFileUntouched) {
  MakeFile("a.txt", "the plain text");
  MakeFile("empty.qnm", "");
  MakeFile("foreign.qnm", QByteArray(48, 'f'));
  Start();
  Load("a.txt");
  TypeKey("secret");
  Trigger("mnuEnc");
  const QByteArray Cipher = Contents(PathOf("a.txt.qnm"));

  // A wrong key, a proper beginning of the right one, an empty file and a
  // file this program did not make.
  const struct {
    const char* Name;
    const char* Key;
  } Cases[] = {
      {"a.txt.qnm", "Secret"},
      {"a.txt.qnm", "sec"},
      {"empty.qnm", "secret"},
      {"foreign.qnm", "secret"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Name) + " / " + Case.Key);
    Dialogs.Messages.clear();
    Load(Case.Name);
    Get<QLineEdit>("txtPassword")->setText(Case.Key);

    Trigger("mnuDes");
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    const FakeDialogs::Message& Shown = Dialogs.Messages[0];
    EXPECT_EQ(Shown.Icon, QMessageBox::Critical);
    EXPECT_EQ(Shown.Title, "Error");
    EXPECT_EQ(Shown.Text, WrongKeyText);
    // Shown while the command still holds the window.
    EXPECT_EQ(Shown.WhileShown.KeyControls, Group::Off);
    EXPECT_EQ(Shown.WhileShown.OtherEntries, Group::Off);
    EXPECT_EQ(Shown.WhileShown.Pointer, Qt::WaitCursor);
    EXPECT_EQ(Shown.WhileShown.lblMessage, "Processing, wait...");
    EXPECT_EQ(Shown.WhileShown.ProgressBar1, 0);
    EXPECT_EQ(Shown.WhileShown.Label2, "");

    EXPECT_EQ(State(), WindowState{});  // Refused for the key looks like Start
    EXPECT_EQ(Get<QLineEdit>("txtPassword")->text(), Case.Key);
  }
  EXPECT_EQ(Contents(PathOf("a.txt.qnm")), Cipher);
  EXPECT_EQ(Listing(), QStringList({"a.txt.qnm", "empty.qnm", "foreign.qnm"}));
}

// After a refusal only a new Load can follow: the encryption shortcuts do
// nothing, and the key and See key are still there after the next Load.
TEST_F(RefusalTest, AfterARefusalOnlyLoadWorksAndTheKeySurvives) {
  MakeFile("a.txt", "plain");
  Start();
  Load("a.txt");
  TypeKey("key");
  Get<QCheckBox>("Check1")->click();
  Trigger("mnuDes");
  ASSERT_EQ(Dialogs.Messages.size(), 1u);

  QTest::keyClick(Window.get(), Qt::Key_E, Qt::ControlModifier);
  QTest::keyClick(Window.get(), Qt::Key_D, Qt::ControlModifier);
  Trigger("mnuEnc");
  EXPECT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Contents(PathOf("a.txt")), "plain");

  Load("a.txt");
  EXPECT_EQ(State(), LoadedState("a.txt"));
  EXPECT_EQ(Get<QLineEdit>("txtPassword")->text(), "key");
  EXPECT_TRUE(Get<QCheckBox>("Check1")->isChecked());
}
