#pragma once

#include <memory>

#include "DialogService.h"

// The real dialogs: QMessageBox and QFileDialog.
class QtDialogService : public DialogService {
 public:
  void ShowMessage(QWidget* Parent, QMessageBox::Icon Icon, const QString& Title,
                   const QString& Text) override;
  ChosenFile ChooseFile(QWidget* Parent) override;
};

// The message box that ShowMessage runs, built but not yet shown.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* Parent, QMessageBox::Icon Icon,
                                            const QString& Title, const QString& Text);

// The filter list of the file-open dialog.
QString OpenFileFilter();
