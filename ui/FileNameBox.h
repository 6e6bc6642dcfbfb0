#pragma once

#include <QByteArray>
#include <QLineEdit>

// The hidden text box txtFileName: it holds the loaded file's path as the
// exact bytes the system gave, and shows them as text (with replacement
// characters where they are not valid UTF-8). The bytes are what the file
// commands work on; the text is only ever made from them, never the other
// way round, which is why the plain text setters are closed.
class FileNameBox : public QLineEdit {
  Q_OBJECT

 public:
  using QLineEdit::QLineEdit;

  void SetPath(const QByteArray& Path);
  void ClearPath() { SetPath({}); }
  const QByteArray& Path() const { return Path_; }

 private:
  using QLineEdit::clear;
  using QLineEdit::setText;

  QByteArray Path_;
};
