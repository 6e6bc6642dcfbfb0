#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

// Lets the given menu shortcuts through a text box that has the focus. A
// QLineEdit claims Ctrl+A, Ctrl+E, Ctrl+D and others for its own editing keys
// (through ShortcutOverride); installed on it, this filter leaves those
// sequences to the window's menu, so a user can type a key and press Ctrl+E.
class ShortcutPassThrough : public QObject {
  Q_OBJECT

 public:
  ShortcutPassThrough(QList<QKeySequence> Sequences, QObject* Parent);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QList<QKeySequence> Sequences_;
};
