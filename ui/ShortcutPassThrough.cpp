#include "ui/ShortcutPassThrough.h"

#include <QKeyEvent>
#include <utility>

ShortcutPassThrough::ShortcutPassThrough(QList<QKeySequence> Sequences, QObject* Parent)
    : QObject(Parent), Sequences_(std::move(Sequences)) {}

bool ShortcutPassThrough::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::ShortcutOverride) {
    const auto* Key = static_cast<QKeyEvent*>(Event);
    if (Sequences_.contains(QKeySequence(Key->keyCombination()))) {
      // Not accepted and not passed on: the shortcut map may now trigger the
      // menu entry instead of delivering the key to the text box.
      Event->ignore();
      return true;
    }
  }
  return QObject::eventFilter(Watched, Event);
}
