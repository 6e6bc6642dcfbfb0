// The pieces the window's states are made of: which key controls show, which
// menu entries are enabled, and the pointer and status line of a command.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "ui/FileNameBox.h"
#include "ui/TextColour.h"
#include "ui/WindowTexts.h"
#include "ui/frmMain.h"

void frmMain::SetKeyControlsVisible(bool Visible) {
  for (QWidget* Control : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(Check1),
                           static_cast<QWidget*>(lblPassword), static_cast<QWidget*>(txtPassword)})
    Control->setVisible(Visible);
}

void frmMain::SetOtherEntriesEnabled(bool Enabled) {
  for (QAction* Entry : {mnuFileOpen, mnuSalir, mnuAyuda, mnuEnc, mnuDes})
    Entry->setEnabled(Enabled);
}

void frmMain::SetEncryptionMenuEnabled(bool Enabled) {
  Menu->menuAction()->setEnabled(Enabled);
}

// Start of a command, before its checks: wait pointer, progress cleared and
// "Processing, wait..." in the menu-text colour.
void frmMain::BeginCommand() {
  setCursor(Qt::WaitCursor);
  ClearProgress();
  SetTextColour(lblMessage, MenuTextColour());
  lblMessage->setText(WindowTexts::Text(WindowTexts::Processing));
}

// The checks have passed and the file is about to be read: nothing but the
// running command may act until it ends.
void frmMain::EnterBusy() {
  SetKeyControlsVisible(false);
  SetEncryptionMenuEnabled(false);
  SetOtherEntriesEnabled(false);
}

void frmMain::LeaveBusy() {
  SetKeyControlsVisible(true);
  SetEncryptionMenuEnabled(true);
  SetOtherEntriesEnabled(true);
}

// Back where the command started, with the pointer normal, the status line
// empty and the progress cleared. A command only starts with the key
// controls shown and the menus enabled, so that is where it returns to.
void frmMain::EndFailedCheck() {
  LeaveBusy();
  unsetCursor();
  lblMessage->clear();
  ClearProgress();
}

// The decrypt command refused the file: only a new Load can follow.
void frmMain::EndRefused() {
  unsetCursor();
  SetTextColour(lblMessage, QColor(0, 128, 0));
  txtFileName->ClearPath();
  Label1->setText(WindowTexts::Text(WindowTexts::LoadFile));
  lblMessage->clear();
  SetKeyControlsVisible(false);
  SetOtherEntriesEnabled(true);
  SetEncryptionMenuEnabled(false);
}

// The file was replaced and now lives under NewPath, which stays loaded.
void frmMain::EndDone(const QByteArray& NewPath, const QColor& Colour, const QString& Message) {
  txtFileName->SetPath(NewPath);
  ShowFileTitle(NewPath);
  Label5->setText(Label4->text());
  LeaveBusy();
  unsetCursor();
  SetTextColour(lblMessage, Colour);
  lblMessage->setText(Message);
}
