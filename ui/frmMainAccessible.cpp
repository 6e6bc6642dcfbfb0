// How the main window reads to assistive tools: names and descriptions of
// its controls, the status line, the menu entries without their trailing
// blanks, and only the controls that show. Nothing visible changes.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>

#include "AccessibleParts.h"
#include "frmMain.h"

void frmMain::DescribeForAssistiveTools() {
  // The "Key:" label names the key box (its caption has no mnemonic, so the
  // buddy adds no shortcut).
  lblPassword->setBuddy(txtPassword);
  txtPassword->setAccessibleDescription(
      QStringLiteral("The key that encrypts or decrypts the file, up to 32 characters. "
                     "Ctrl+E encrypts, Ctrl+D decrypts."));
  // The See-key caption is a label of its own beside an empty check box.
  Label3->setBuddy(Check1);
  Label3->setAccessibleName(Label3->text().trimmed());
  Check1->setAccessibleName(Label3->text().trimmed());
  Check1->setAccessibleDescription(QStringLiteral("Shows the key as typed instead of as stars"));

  Label4->setAccessibleDescription(QStringLiteral("The loaded file"));
  ProgressBar1->setAccessibleName(QStringLiteral("Progress"));
  ProgressBar1->setAccessibleDescription(QStringLiteral("Percent of the file done"));
  // The percent beside the bar is the bar's value, which is read out with it.
  LeaveOutOfTree(Label2);
  lblMessage->setAccessibleDescription(QStringLiteral("The outcome of the last command"));
  MakeStatusLine(lblMessage, Label5);
  LeaveOutOfTree(Label5);

  ListShownChildrenOnly(centralWidget(), QAccessible::Client);
  ListShownChildrenOnly(Frame1, QAccessible::Grouping);
  NameMenuEntries(menuBar());
}
