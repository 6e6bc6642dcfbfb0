#pragma once

#include <memory>

#include "ui/DialogService.h"

class QFileDialog;

// The real dialogs: QMessageBox and QFileDialog.
class QtDialogService : public DialogService {
 public:
  void ShowMessage(QWidget* Parent, QMessageBox::Icon Icon, const QString& Title,
                   const QString& Text) override;
  ChosenFile ChooseFile(QWidget* Parent, const QString& StartFolder) override;
};

// The message box that ShowMessage runs, built but not yet shown.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* Parent, QMessageBox::Icon Icon,
                                            const QString& Title, const QString& Text);

// The file-open dialog that ChooseFile runs, built but not yet shown: one
// existing file, the one filter, opened in StartFolder.
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* Parent, const QString& StartFolder);
