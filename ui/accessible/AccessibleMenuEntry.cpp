/*
 * Presents a QAction in a menu or menu bar to assistive tools, holding guarded pointers to the
 * entry and to its owner. Its only possible child is the submenu the entry opens, and its parent
 * is the owner's interface, so the tree runs menu bar, entry, menu, entry. Name, keys, geometry
 * and state are read live from the action and its owner on every query, and doAction works the
 * entry through its owner. keyBindingsForAction walks upward from the entry through each entry
 * that opens the menu above it to gather the letters that reach it.
 */
#include "ui/accessible/AccessibleMenuEntry.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

AccessibleMenuEntry::AccessibleMenuEntry(QWidget* Owner, QAction* Entry)
    : Owner_(Owner), Entry_(Entry) {}

// A '&' is skipped and the character after it is kept as it stands, so "&&" keeps one '&' and a
// lone '&' at the end vanishes; "Save &As  " reads "Save As".
QString AccessibleMenuEntry::SpokenCaption(const QString& Caption) {
  QString Spoken;
  for (qsizetype Index = 0; Index < Caption.size(); ++Index) {
    if (Caption[Index] == u'&') {
      ++Index;
      if (Index == Caption.size()) break;
    }
    Spoken.append(Caption[Index]);
  }
  while (!Spoken.isEmpty() && Spoken.back().isSpace()) Spoken.chop(1);
  return Spoken;
}

bool AccessibleMenuEntry::isValid() const {
  // Either pointer turns null once its object is destroyed; most other members read both pointers
  // directly, so their results hold only while this is true.
  return !Owner_.isNull() && !Entry_.isNull();
}

QObject* AccessibleMenuEntry::object() const {
  return Entry_;
}

// Hit-testing finds only the submenu, by its own rectangle; a point anywhere else gives null.
QAccessibleInterface* AccessibleMenuEntry::childAt(int X, int Y) const {
  QAccessibleInterface* Menu = child(0);
  return Menu != nullptr && Menu->rect().contains(X, Y) ? Menu : nullptr;
}

QAccessibleInterface* AccessibleMenuEntry::parent() const {
  return QAccessible::queryAccessibleInterface(Owner_);
}

QAccessibleInterface* AccessibleMenuEntry::child(int Index) const {
  // The submenu is the only child, always at index 0; childCount and indexOfChild keep the same
  // rule.
  if (Index != 0 || Entry_->menu() == nullptr) return nullptr;
  return QAccessible::queryAccessibleInterface(Entry_->menu());
}

int AccessibleMenuEntry::childCount() const {
  return Entry_->menu() != nullptr ? 1 : 0;
}

int AccessibleMenuEntry::indexOfChild(const QAccessibleInterface* Child) const {
  return Child != nullptr && Entry_->menu() != nullptr && Child->object() == Entry_->menu() ? 0
                                                                                            : -1;
}

QString AccessibleMenuEntry::text(QAccessible::Text Kind) const {
  switch (Kind) {
    case QAccessible::Name: return SpokenCaption(Entry_->text());
    case QAccessible::Accelerator: {
      // The shortcut wins over the mnemonic: an entry "&Load" with Ctrl+L reports "Ctrl+L", and
      // without a shortcut "Alt+L".
      if (!Entry_->shortcut().isEmpty()) return Entry_->shortcut().toString();
      const QKeySequence Mnemonic = QKeySequence::mnemonic(Entry_->text());
      return Mnemonic.isEmpty() ? QString() : Mnemonic.toString();
    }
    case QAccessible::Description: return Entry_->statusTip();
    default: return {};
  }
}

QRect AccessibleMenuEntry::rect() const {
  QRect Area;
  // The two casts exclude each other; an owner of any other type leaves the rectangle empty.
  if (auto* Bar = qobject_cast<QMenuBar*>(Owner_)) Area = Bar->actionGeometry(Entry_);
  if (auto* Menu = qobject_cast<QMenu*>(Owner_)) Area = Menu->actionGeometry(Entry_);
  return Area.translated(Owner_->mapToGlobal(QPoint(0, 0)));
}

QAccessible::Role AccessibleMenuEntry::role() const {
  return Entry_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State AccessibleMenuEntry::state() const {
  QAccessible::State State;
  if (!Owner_->isVisible() || !Entry_->isVisible()) State.invisible = true;
  QAction* Active = nullptr;
  if (auto* Bar = qobject_cast<QMenuBar*>(Owner_)) Active = Bar->activeAction();
  if (auto* Menu = qobject_cast<QMenu*>(Owner_)) Active = Menu->activeAction();
  // Focused means the owner's highlighted entry, which keyboard moves through the menu change.
  State.focused = Active == Entry_;
  State.hotTracked = Owner_->style()->styleHint(QStyle::SH_Menu_MouseTracking) != 0;
  // A separator reports itself disabled as well as by its Separator role.
  State.disabled = Entry_->isSeparator() || !Entry_->isEnabled();
  State.checkable = Entry_->isCheckable();
  State.checked = Entry_->isChecked();
  State.hasPopup = Entry_->menu() != nullptr;
  return State;
}

void* AccessibleMenuEntry::interface_cast(QAccessible::InterfaceType Kind) {
  return Kind == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                              : nullptr;
}

QStringList AccessibleMenuEntry::actionNames() const {
  // One action per entry: show the menu when the entry opens one, press otherwise; a separator has
  // none.
  if (Entry_.isNull() || Entry_->isSeparator()) return {};
  return {Entry_->menu() != nullptr ? showMenuAction() : pressAction()};
}

// Press runs the entry; show opens its menu, or closes it when it is open.
void AccessibleMenuEntry::doAction(const QString& ActionName) {
  // A disabled entry ignores both actions.
  if (!Entry_->isEnabled()) return;
  if (ActionName == pressAction()) {
    Entry_->trigger();
    return;
  }
  if (ActionName != showMenuAction() || Entry_->menu() == nullptr) return;
  if (Entry_->menu()->isVisible()) {
    Entry_->menu()->hide();
    return;
  }
  // Opening only makes the entry its owner's active action; what that shows is left to the menu
  // bar or menu.
  if (auto* Bar = qobject_cast<QMenuBar*>(Owner_)) Bar->setActiveAction(Entry_);
  if (auto* Menu = qobject_cast<QMenu*>(Owner_)) Menu->setActiveAction(Entry_);
}

namespace {

// The menu bar, or else the named menu, that shows Opener (the entry that
// opens Menu): not the menu bar's overflow menu, which lists its entries
// too but is reached by no letter.
QWidget* ShownIn(QAction* Opener, QMenu* Menu) {
  QWidget* Found = nullptr;
  for (QObject* Object : Opener->associatedObjects()) {
    auto* Widget = qobject_cast<QWidget*>(Object);
    // Menu itself is skipped, and so is any object linked to Opener that does not list it among
    // its actions.
    if (Widget == nullptr || Widget == Menu || !Widget->actions().contains(Opener)) continue;
    if (qobject_cast<QMenuBar*>(Widget) != nullptr) return Widget;
    auto* Other = qobject_cast<QMenu*>(Widget);
    // A menu counts only when its own opening entry has a caption; a menu bar ends the search at
    // once, otherwise the last such menu found is kept.
    if (Other != nullptr && !Other->menuAction()->text().isEmpty()) Found = Widget;
  }
  return Found;
}

}  // namespace

QStringList AccessibleMenuEntry::keyBindingsForAction(const QString& ActionName) const {
  // Only the one action that actionNames offers has bindings.
  if (!isValid() || !actionNames().contains(ActionName)) return {};
  const QKeySequence Mnemonic = QKeySequence::mnemonic(Entry_->text());
  // With neither a letter nor a shortcut, all three fields would be empty, so no list is given.
  if (Mnemonic.isEmpty() && Entry_->shortcut().isEmpty()) return {};
  // The letters from the menu bar down: Alt and the menu's letter, then
  // each entry's letter.
  QStringList Letters;
  QAction* Step = Entry_;
  QWidget* Shows = Owner_;
  // For "&Load" in a menu opened by "&File" on the menu bar: the first round prepends Alt+L and
  // moves to File's entry shown in the bar, the second prepends Alt+F, and since the bar is no
  // menu the walk stops with Alt+F, Alt+L.
  while (Step != nullptr) {
    const QKeySequence Letter = QKeySequence::mnemonic(Step->text());
    if (Letter.isEmpty()) {
      // A step without a letter breaks the path, so the middle field is left empty rather than
      // partial.
      Letters.clear();
      break;
    }
    Letters.prepend(Letter.toString());
    auto* Menu = qobject_cast<QMenu*>(Shows);
    Step = Menu != nullptr ? Menu->menuAction() : nullptr;
    Shows = nullptr;
    if (Step != nullptr) Shows = ShownIn(Step, Menu);
    // A menu that no captioned menu or menu bar shows ends the walk, keeping the letters gathered
    // so far.
    if (Shows == nullptr) Step = nullptr;
  }
  // Within an open menu the letter alone runs an entry.
  for (qsizetype Index = 1; Index < Letters.size(); ++Index)
    Letters[Index] = Letters[Index].section(QLatin1Char('+'), -1);
  // When the entry has a shortcut but no letter of its own, the first two fields are empty.
  return {Mnemonic.toString(), Letters.join(QLatin1Char(':')), Entry_->shortcut().toString()};
}
