/*
 * Builds the real Qt dialogs and runs them. MakeMessageBox and MakeFileDialog return a dialog that
 * has not been shown; ShowMessage and ChooseFile run it with exec and destroy it when its
 * unique_ptr goes out of scope.
 */
#include "ui/QtDialogService.h"

#include <QFileDialog>
#include <QFileInfo>

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* Parent, QMessageBox::Icon Icon,
                                            const QString& Title, const QString& Text) {
  auto Box = std::make_unique<QMessageBox>(Icon, Title, Text, QMessageBox::Ok, Parent);
  // Plain text shows characters such as < or & in file names literally instead of as markup.
  Box->setTextFormat(Qt::PlainText);
  // The box blocks input to every window of the program until it is closed.
  Box->setWindowModality(Qt::ApplicationModal);
  return Box;
}

void QtDialogService::ShowMessage(QWidget* Parent, QMessageBox::Icon Icon, const QString& Title,
                                  const QString& Text) {
  MakeMessageBox(Parent, Icon, Title, Text)->exec();
}

// The filter is "*" and not "*.*": on this platform "*.*" would hide every
// file whose name has no dot, and the one filter is meant to show all files.
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* Parent, const QString& StartFolder) {
  auto Dialog = std::make_unique<QFileDialog>(Parent, QString(), StartFolder,
                                              QStringLiteral("All files (*)"));
  Dialog->setFileMode(QFileDialog::ExistingFile);
  Dialog->setAcceptMode(QFileDialog::AcceptOpen);
  return Dialog;
}

ChosenFile QtDialogService::ChooseFile(QWidget* Parent, const QString& StartFolder) {
  const auto Dialog = MakeFileDialog(Parent, StartFolder);
  // A cancelled dialog gives an empty ChosenFile, the "nothing chosen" value.
  if (Dialog->exec() != QDialog::Accepted) return {};
  const QStringList Chosen = Dialog->selectedFiles();
  // An empty selection is treated the same as a cancel.
  if (Chosen.isEmpty() || Chosen.front().isEmpty()) return {};
  // The title is the chosen path's file name, without its folder.
  return {Chosen.front(), QFileInfo(Chosen.front()).fileName()};
}
