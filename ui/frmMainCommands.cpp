// The Encrypt and Decrypt commands: the window's side of them. The core's
// file commands do the checks and all file work; the window shows the
// progress while they run and the outcome afterwards.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "engine/LockedMemory.h"
#include "engine/SecureWipe.h"
#include "ui/CommandAbandoned.h"
#include "ui/DialogService.h"
#include "ui/FileNameBox.h"
#include "ui/WindowTexts.h"
#include "ui/accessible/AccessibleParts.h"
#include "ui/frmMain.h"

using quenmire::CommandResult;
using quenmire::CommandStatus;

void frmMain::EncryptCommand() {
  if (!Menu->menuAction()->isEnabled() || !mnuEnc->isEnabled()) return;
  RunCommand(&quenmire::EncryptFile, false);
}

void frmMain::DecryptCommand() {
  if (!Menu->menuAction()->isEnabled() || !mnuDes->isEnabled()) return;
  RunCommand(&quenmire::DecryptFile, true);
}

void frmMain::RunCommand(FileCommand Command, bool Decrypting) {
  BeginCommand();
  quenmire::CommandHooks Hooks;
  Hooks.Display = this;
  Hooks.AboutToRead = [this] { EnterBusy(); };
  if (Decrypting) Hooks.SetFullDecryption = [this](bool On) { Check2->setChecked(On); };

  const std::string Path = txtFileName->Path().toStdString();
  // The key as the core takes it. Both copies made here are overwritten when
  // the command ends, however it ends; the key box keeps its text.
  QByteArray KeyBytes = txtPassword->text().toUtf8();
  LockedText LockedKey(static_cast<std::size_t>(KeyBytes.size()));
  std::string& Key = *LockedKey;
  Key.assign(KeyBytes.constData(), static_cast<std::size_t>(KeyBytes.size()));
  SecureWipe(KeyBytes.data(), static_cast<std::size_t>(KeyBytes.size()));
  Running_ = true;
  Abandoned_ = false;
  SinceEvents_.invalidate();
  CommandResult Result;
  try {
    Result = Command(Path, Key, Hooks);
  } catch (const CommandAbandoned&) {
    // The window was closed while the engine ran; the file was not touched.
    Running_ = false;
    EndProgram();
    return;
  }
  Running_ = false;
  Check2->setChecked(false);
  if (Abandoned_) {
    EndProgram();
    return;
  }
  ShowOutcome(Result);
  // A screen reader does not read out a status line that lacks the focus;
  // it reads a notification. A refusal was read out from its message box,
  // and leaves the status line empty.
  QAccessibleInterface* Status = QAccessible::queryAccessibleInterface(lblMessage);
  if (Status != nullptr && !lblMessage->text().isEmpty())
    Announce(Announcer_, Status->text(QAccessible::Name));
  AnnounceStatus(lblMessage);
}

void frmMain::ShowOutcome(const CommandResult& Result) {
  const QByteArray NewPath = QByteArray::fromStdString(Result.NewPath);
  switch (Result.Status) {
    case CommandStatus::Encrypted:
      EndDone(NewPath, QColor(128, 0, 0), WindowTexts::Text(WindowTexts::EncryptedFile));
      ShowWarning(Result);
      return;
    case CommandStatus::Decrypted:
      EndDone(NewPath, QColor(0, 128, 0), WindowTexts::Text(WindowTexts::DecryptedFile));
      ShowWarning(Result);
      return;
    case CommandStatus::NotEncryptedName:
      ShowError(Result);
      EndRefused();
      return;
    case CommandStatus::WrongKey:
      // Shown while the key controls are still hidden; afterwards only a new
      // Load can follow.
      ClearProgress();
      ShowError(Result);
      Label4->clear();
      Label5->clear();
      EndRefused();
      return;
    case CommandStatus::NoKey:
    case CommandStatus::BadKey:
      ShowError(Result);
      EndFailedCheck();
      txtPassword->setFocus();
      return;
    case CommandStatus::NoFile:
    case CommandStatus::BadFile:
    case CommandStatus::TargetExists:
    case CommandStatus::Failed:
    case CommandStatus::FileChanged:
    case CommandStatus::OriginalNotRemoved: break;
  }
  ShowError(Result);
  EndFailedCheck();
}

// A finished command may still carry a warning (the removal of the original
// could not be made durable); it is shown once the window shows the result.
void frmMain::ShowWarning(const CommandResult& Result) {
  if (Result.Message.empty()) return;
  Dialogs_.ShowMessage(this, QMessageBox::Warning, QString::fromStdString(Result.Title),
                       QString::fromStdString(Result.Message));
}

void frmMain::ShowError(const CommandResult& Result) {
  Dialogs_.ShowMessage(this, QMessageBox::Critical, QString::fromStdString(Result.Title),
                       QString::fromStdString(Result.Message));
}
