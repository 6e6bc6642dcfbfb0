#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The file the user picked, as the dialog gives it: its full path and its
// name without folder. Both are empty when nothing was chosen.
struct ChosenFile {
  QString FullPath;
  QString FileTitle;
};

// The modal dialogs of the main window. The program uses QtDialogService;
// tests put a scripted stand-in here so that nothing blocks on a modal.
class DialogService {
 public:
  virtual ~DialogService() = default;

  // A modal message box with Icon, the title, the text and one OK button.
  virtual void ShowMessage(QWidget* Parent, QMessageBox::Icon Icon, const QString& Title,
                           const QString& Text) = 0;
  // The file-open dialog with the single "All files" filter, opened in
  // StartFolder.
  virtual ChosenFile ChooseFile(QWidget* Parent, const QString& StartFolder) = 0;
};
