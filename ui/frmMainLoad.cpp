// Choosing the file: the start-up argument, the Load command and a file
// dropped onto the window.
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>

#include "DialogService.h"
#include "FileTitle.h"
#include "StartupArgument.h"
#include "frmMain.h"

namespace {

// The one local file a drag carries, or the empty text.
QString DraggedFile(const QMimeData* Data) {
  if (Data == nullptr || !Data->hasUrls()) return {};
  const QList<QUrl> Urls = Data->urls();
  if (Urls.size() != 1 || !Urls.front().isLocalFile()) return {};
  return Urls.front().toLocalFile();
}

}  // namespace

void frmMain::StartWith(const QString& Argument) {
  if (IsBlank(Argument)) return;
  txtFileName->setText(Argument);
  Label1->setText(QStringLiteral("Loaded file:"));
  SetKeyControlsVisible(true);
  SetEncryptionMenuEnabled(true);
  txtFileName->setText(WithoutQuotes(txtFileName->text()));
  ShowFileTitle(txtFileName->text());
  txtPassword->setFocus();
}

void frmMain::ShowFileTitle(const QString& FullPath) {
  Label4->setText(FileTitleOf(FullPath));
}

void frmMain::LoadCommand() {
  if (!mnuFileOpen->isEnabled()) return;
  lblMessage->setText(QStringLiteral(" "));
  ClearProgress();
  const ChosenFile Choice = Dialogs.ChooseFile(this);
  LoadPath(Choice.FullPath, Choice.FileTitle);
}

void frmMain::LoadDroppedFile(const QString& Path) {
  if (!mnuFileOpen->isEnabled() || Path.isEmpty()) return;
  lblMessage->setText(QStringLiteral(" "));
  ClearProgress();
  LoadPath(Path, QFileInfo(Path).fileName());
}

// Nothing chosen empties the path and leaves everything else as it was.
void frmMain::LoadPath(const QString& FullPath, const QString& FileTitle) {
  txtFileName->setText(FullPath);
  if (FullPath.isEmpty()) return;
  Label1->setText(QStringLiteral("Loaded file:"));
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
  const QString Path = DraggedFile(Event->mimeData());
  if (!mnuFileOpen->isEnabled() || Path.isEmpty()) {
    Event->ignore();
    return;
  }
  Event->acceptProposedAction();
  LoadDroppedFile(Path);
}
