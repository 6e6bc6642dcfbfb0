#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

class QAction;
class QWidget;

// A menu entry as assistive tools see it, in place of Qt's own: the same
// role, states, shortcut and actions, but its name is the caption without
// the mnemonic's '&' and without the trailing blanks some captions carry to
// keep their shortcut apart from the text. The shortcut is read out
// separately, as the entry's key binding.
class AccessibleMenuEntry : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  // Owner is the menu or menu bar the entry stands in.
  AccessibleMenuEntry(QWidget* Owner, QAction* Entry);

  // The caption as read out: '&' marks removed ("&&" stays one '&'),
  // trailing blanks dropped.
  static QString SpokenCaption(const QString& Caption);

  bool isValid() const override;
  QObject* object() const override;
  QAccessibleInterface* childAt(int X, int Y) const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int Index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* Child) const override;
  QString text(QAccessible::Text Kind) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType Kind) override;

  QStringList actionNames() const override;
  void doAction(const QString& ActionName) override;
  // The entry's keys as screen readers take them: its letter, the letters
  // that reach it from the menu bar (separated by ':'), and its shortcut,
  // such as "Alt+L", "Alt+F:L", "Ctrl+A" (a field stays empty where the
  // entry has no such key).
  QStringList keyBindingsForAction(const QString& ActionName) const override;

 private:
  QPointer<QWidget> Owner_;
  QPointer<QAction> Entry_;
};
