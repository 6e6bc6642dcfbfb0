// How the main window reads to assistive tools: names and descriptions of
// its controls, the key box as it shows, the progress at a pace a screen
// reader keeps up with, the status line and the announcement of each
// command's outcome, the menu entries without their trailing blanks, and
// only the controls that show. Nothing visible changes.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>

#include "ui/accessible/AccessibleParts.h"
#include "ui/frmMain.h"

void frmMain::DescribeForAssistiveTools() {
  // The "Key:" label names the key box (its caption has no mnemonic, so the
  // buddy adds no shortcut).
  lblPassword->setBuddy(txtPassword);
  txtPassword->setAccessibleDescription(
      QStringLiteral("The key that encrypts or decrypts the file, up to 32 characters. "
                     "Ctrl+E encrypts, Ctrl+D decrypts."));
  // While the box shows stars, assistive tools get the stars too.
  ReadAsShown(txtPassword);
  // The See-key caption is a label of its own beside an empty check box.
  Label3->setBuddy(Check1);
  Label3->setAccessibleName(Label3->text().trimmed());
  Check1->setAccessibleName(Label3->text().trimmed());
  Check1->setAccessibleDescription(QStringLiteral("Shows the key as typed instead of as stars"));

  Label4->setAccessibleDescription(QStringLiteral("The loaded file"));
  ProgressBar1->setAccessibleName(QStringLiteral("Progress"));
  ProgressBar1->setAccessibleDescription(QStringLiteral("Percent of the file done"));
  // The engine moves the bar many times a second; a screen reader that
  // hears each move falls behind and goes quiet.
  PaceValueEvents(ProgressBar1);
  // The percent beside the bar is the bar's value, which is read out with it.
  LeaveOutOfTree(Label2);
  lblMessage->setAccessibleDescription(QStringLiteral("The outcome of the last command"));
  MakeStatusLine(lblMessage, Label5);
  Announcer_ = MakeAnnouncer(centralWidget());
  LeaveOutOfTree(Label5);

  ListShownChildrenOnly(centralWidget(), QAccessible::Client);
  ListShownChildrenOnly(Frame1, QAccessible::Grouping);
  NameMenuEntries(menuBar());
  AnnounceMenusOpening(menuBar(), Announcer_);
}
