#include "QtDialogService.h"

#include <QFileDialog>
#include <QFileInfo>

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* Parent, QMessageBox::Icon Icon,
                                            const QString& Title, const QString& Text) {
  auto Box = std::make_unique<QMessageBox>(Icon, Title, Text, QMessageBox::Ok, Parent);
  Box->setTextFormat(Qt::PlainText);
  Box->setWindowModality(Qt::ApplicationModal);
  return Box;
}

void QtDialogService::ShowMessage(QWidget* Parent, QMessageBox::Icon Icon, const QString& Title,
                                  const QString& Text) {
  MakeMessageBox(Parent, Icon, Title, Text)->exec();
}

// "*" and not "*.*": on this platform "*.*" would hide every file whose name
// has no dot, and the one filter is meant to show all files.
QString OpenFileFilter() {
  return QStringLiteral("All files (*)");
}

ChosenFile QtDialogService::ChooseFile(QWidget* Parent) {
  const QString Path = QFileDialog::getOpenFileName(Parent, QString(), QString(), OpenFileFilter());
  if (Path.isEmpty()) return {};
  return {Path, QFileInfo(Path).fileName()};
}
