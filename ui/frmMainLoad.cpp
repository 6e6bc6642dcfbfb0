// Choosing the file: the start-up argument, the Load command and a file
// dropped onto the window. The path is kept as the bytes the system gave;
// what the window shows is made from them.
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>

#include "ui/DialogService.h"
#include "ui/FileNameBox.h"
#include "ui/PathBytes.h"
#include "ui/StartupArgument.h"
#include "ui/WindowTexts.h"
#include "ui/frmMain.h"

namespace {

// The path of the one local file a drag carries, or nothing.
QByteArray DraggedFile(const QMimeData* Data) {
  if (Data == nullptr || !Data->hasUrls()) return {};
  const QList<QUrl> Urls = Data->urls();
  if (Urls.size() != 1) return {};
  return ExactPathOfUrl(Urls.front());
}

}  // namespace

void frmMain::StartWith(const QByteArray& Argument) {
  if (IsBlank(Argument)) return;
  txtFileName->SetPath(Argument);
  Label1->setText(WindowTexts::Text(WindowTexts::LoadedFile));
  SetKeyControlsVisible(true);
  SetEncryptionMenuEnabled(true);
  txtFileName->SetPath(WithoutQuotes(txtFileName->Path()));
  LoadedLast_ = txtFileName->Path();
  ShowFileTitle(txtFileName->Path());
  txtPassword->setFocus();
}

void frmMain::ShowFileTitle(const QByteArray& FullPath) {
  Label4->setText(DisplayName(FullPath));
}

void frmMain::LoadCommand() {
  if (!mnuFileOpen->isEnabled()) return;
  lblMessage->setText(QStringLiteral(" "));
  ClearProgress();
  const ChosenFile Choice = Dialogs_.ChooseFile(this, DialogStartFolder(LoadedLast_));
  const std::optional<QByteArray> Path = ExactPathOfText(Choice.FullPath);
  if (!Path) {
    RefuseDialogPath(Choice.FullPath);
    return;
  }
  LoadPath(*Path, Choice.FileTitle);
}

// The dialog gave a name that may stand for another file's bytes: nothing is
// loaded, as when nothing was chosen, so no command can act on the wrong
// file.
void frmMain::RefuseDialogPath(const QString& Shown) {
  LoadPath({}, QString());
  Dialogs_.ShowMessage(
      this, QMessageBox::Critical, QStringLiteral("Bad file"),
      QStringLiteral("The name of this file cannot be passed on exactly from the file dialog:\n") +
          Shown +
          QStringLiteral("\n\nDrop the file onto the window, or give its name when starting the "
                         "program."));
}

void frmMain::LoadDroppedFile(const QByteArray& Path) {
  if (!mnuFileOpen->isEnabled() || Path.isEmpty()) return;
  lblMessage->setText(QStringLiteral(" "));
  ClearProgress();
  LoadPath(Path, DisplayName(Path));
}

// Nothing chosen empties the path and leaves everything else as it was.
void frmMain::LoadPath(const QByteArray& FullPath, const QString& FileTitle) {
  txtFileName->SetPath(FullPath);
  if (FullPath.isEmpty()) return;
  LoadedLast_ = FullPath;
  Label1->setText(WindowTexts::Text(WindowTexts::LoadedFile));
  SetKeyControlsVisible(true);
  SetEncryptionMenuEnabled(true);
  Label4->setText(FileTitle);
  Label5->clear();
  txtPassword->setFocus();
}

void frmMain::dragEnterEvent(QDragEnterEvent* Event) {
  if (mnuFileOpen->isEnabled() && !DraggedFile(Event->mimeData()).isEmpty())
    Event->acceptProposedAction();
  else
    Event->ignore();
}

void frmMain::dropEvent(QDropEvent* Event) {
  const QByteArray Path = DraggedFile(Event->mimeData());
  if (!mnuFileOpen->isEnabled() || Path.isEmpty()) {
    Event->ignore();
    return;
  }
  Event->acceptProposedAction();
  LoadDroppedFile(Path);
}
