#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "tests/ui/FakeDialogs.h"
#include "tests/ui/WindowState.h"
#include "ui/frmMain.h"

class QAction;
class QLineEdit;

// A main window with scripted dialogs and a temporary folder of its own.
class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates and shows the window with Argument as its argument text.
  void Start(const QByteArray& Argument = {});

  template <typename T>
  T* Get(const char* Name) const {
    T* Found = Window->findChild<T*>(QString::fromLatin1(Name));
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
  }

  QString PathOf(const QString& Name) const { return Folder.filePath(Name); }
  QString MakeFile(const QString& Name, const QByteArray& Contents) const;
  QByteArray Contents(const QString& Path) const;
  // The names in the temporary folder, sorted, hidden ones included, read
  // as bytes (Qt's own listing leaves out names that are not valid UTF-8)
  // and shown with replacement characters where they are not.
  QStringList Listing() const;
  std::vector<QByteArray> ByteListing() const;

  // The same for names and paths given as bytes.
  QByteArray BytePathOf(const QByteArray& Name) const;
  void MakeFileAt(const QByteArray& Path, const QByteArray& Contents) const;
  QByteArray ContentsAt(const QByteArray& Path) const;

  // Loads Name from the temporary folder through the file-open dialog.
  void Load(const QString& Name);
  void TypeKey(const QString& Key);
  void Trigger(const char* ActionName);
  WindowState State() const { return ReadWindowState(Window.get()); }
  // Whether the key box has the window's input focus (also while the window
  // is not the active one, as under a bare X server).
  bool KeyBoxHasFocus() const { return Window->focusWidget() == Get<QWidget>("txtPassword"); }

  // The state after loading Name through the dialog.
  WindowState LoadedState(const QString& Name) const;

  QTemporaryDir Folder;
  FakeDialogs Dialogs;
  std::unique_ptr<frmMain> Window;
};
