#pragma once

#include <QMessageBox>
#include <deque>
#include <vector>

#include "tests/ui/WindowState.h"
#include "ui/DialogService.h"

// Stands in for the modal dialogs: answers the file-open dialog from a
// script, records every message box together with the main window's state
// at the moment it was shown, and never blocks.
class FakeDialogs : public DialogService {
 public:
  struct Message {
    QMessageBox::Icon Icon;
    QString Title;
    QString Text;
    WindowState WhileShown;
  };

  std::vector<Message> Messages;
  // Answers for the file-open dialog, first to last; when none is left the
  // dialog returns nothing chosen.
  std::deque<ChosenFile> Choices;
  int ChooseCalls = 0;
  // The folder each file-open dialog was asked to open in, first to last.
  std::vector<QString> StartFolders;

  void ShowMessage(QWidget* Parent, QMessageBox::Icon Icon, const QString& Title,
                   const QString& Text) override {
    Messages.push_back({Icon, Title, Text, ReadWindowState(Parent)});
  }

  ChosenFile ChooseFile(QWidget*, const QString& StartFolder) override {
    ++ChooseCalls;
    StartFolders.push_back(StartFolder);
    if (Choices.empty()) return {};
    ChosenFile Choice = Choices.front();
    Choices.pop_front();
    return Choice;
  }
};
