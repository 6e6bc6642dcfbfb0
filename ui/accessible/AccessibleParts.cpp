/*
 * Marks widgets and actions with a dynamic property naming their part kind, and installs one
 * factory that, on each interface query, builds the program's own interface for a marked object: a
 * container that lists only its shown children, a status line that reads two labels as one, a menu
 * entry, a masked key box or a notification announcer. Every marking function goes through Mark,
 * which also installs the factory and the event filter and discards any interface Qt made before
 * the mark. Announce and AnnounceStatus raise the events that make screen readers speak the
 * announcer's name or the status line again.
 */
#include "ui/accessible/AccessibleParts.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "ui/accessible/AccessibleEvents.h"
#include "ui/accessible/AccessibleKeyBox.h"
#include "ui/accessible/AccessibleMenuEntry.h"
#include "ui/accessible/PartKind.h"

namespace {

// The dynamic properties that mark a part, and what they hold.
constexpr const char* PartProperty = AccessiblePartProperty;
// RoleProperty holds a container's role as an int and DetailProperty a detail label as a QObject
// pointer; each is set before Mark, so the factory can read it on the next query.
constexpr const char* RoleProperty = "AccessiblePartRole";
constexpr const char* DetailProperty = "AccessiblePartDetail";
using Part = AccessiblePart;

// Reports as children only the widgets Shown picks, leaving everything else to QAccessibleWidget;
// the list is rebuilt on every call, so a child that is shown or hidden takes or leaves its place
// at once.
class ShownChildren : public QAccessibleWidget {
 public:
  ShownChildren(QWidget* Container, QAccessible::Role Role) : QAccessibleWidget(Container, Role) {}

  int childCount() const override { return static_cast<int>(Shown().size()); }

  QAccessibleInterface* child(int Index) const override {
    const QList<QWidget*> Children = Shown();
    if (Index < 0 || Index >= Children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(Children[Index]);
  }

  int indexOfChild(const QAccessibleInterface* Child) const override {
    if (Child == nullptr) return -1;
    // A child that is not among the shown widgets, or is no widget at all, gives -1.
    return static_cast<int>(Shown().indexOf(qobject_cast<QWidget*>(Child->object())));
  }

 private:
  // The children in the order they were made, which is the windows' reading
  // order: top to bottom, left to right.
  QList<QWidget*> Shown() const {
    QList<QWidget*> Children;
    for (QObject* Object : widget()->children()) {
      auto* Child = qobject_cast<QWidget*>(Object);
      // isHidden is false for a child that was not hidden itself even while its window is not yet
      // shown, so the list is the same before and after the window appears; windows, menus and
      // left-out parts never count.
      if (Child != nullptr && !Child->isWindow() && !Child->isHidden() &&
          qobject_cast<QMenu*>(Child) == nullptr && PartOf(Child) != Part::LeftOut)
        Children.append(Child);
    }
    return Children;
  }
};

class StatusLine : public QAccessibleWidget {
 public:
  StatusLine(QLabel* Status, QLabel* Detail)
      : QAccessibleWidget(Status, QAccessible::StatusBar), Detail_(Detail) {}

  QString text(QAccessible::Text Kind) const override {
    // A name set on the label wins; otherwise the name is the status text and the detail text,
    // each trimmed and joined by one blank, so "Encrypted file:" with " a.txt " reads "Encrypted
    // file: a.txt".
    if (Kind != QAccessible::Name || !widget()->accessibleName().isEmpty())
      return QAccessibleWidget::text(Kind);
    QString Shown = static_cast<QLabel*>(widget())->text().trimmed();
    if (!Detail_.isNull() && !Detail_->text().trimmed().isEmpty())
      Shown += QLatin1Char(' ') + Detail_->text().trimmed();
    // The final trim removes the leading blank left when the status text is empty and the detail
    // is not.
    return Shown.trimmed();
  }

 private:
  // Guarded, so a destroyed or absent detail label is skipped rather than read.
  QPointer<QLabel> Detail_;
};

// The menu or menu bar that shows Entry.
QWidget* OwnerOf(QAction* Entry) {
  // The first menu or menu bar linked to Entry that also lists it among its actions; null when
  // none does.
  for (QObject* Object : Entry->associatedObjects()) {
    auto* Widget = qobject_cast<QWidget*>(Object);
    if ((qobject_cast<QMenu*>(Widget) != nullptr || qobject_cast<QMenuBar*>(Widget) != nullptr) &&
        Widget->actions().contains(Entry))
      return Widget;
  }
  return nullptr;
}

// Qt calls this for each object it needs an interface for; returning null for unmarked objects and
// for kinds that only filter events leaves them to Qt's own interfaces.
QAccessibleInterface* MakeInterface(const QString&, QObject* Object) {
  switch (PartOf(Object)) {
    case Part::ShownChildren:
      return new ShownChildren(
          static_cast<QWidget*>(Object),
          static_cast<QAccessible::Role>(Object->property(RoleProperty).toInt()));
    case Part::StatusLine:
      return new StatusLine(
          static_cast<QLabel*>(Object),
          qobject_cast<QLabel*>(Object->property(DetailProperty).value<QObject*>()));
    case Part::MenuEntry: {
      auto* Entry = static_cast<QAction*>(Object);
      QWidget* Owner = OwnerOf(Entry);
      // An entry shown in no menu or menu bar gets no interface from here.
      return Owner != nullptr ? new AccessibleMenuEntry(Owner, Entry) : nullptr;
    }
    case Part::KeyBox: return new AccessibleKeyBox(static_cast<QLineEdit*>(Object));
    case Part::Announcer:
      return new QAccessibleWidget(static_cast<QWidget*>(Object), QAccessible::Notification);
    case Part::None:
    case Part::LeftOut:
    case Part::PacedValue: break;
  }
  return nullptr;
}

void InstallFactory() {
  // The static initialiser runs once, so however many parts are marked, the factory is installed
  // only once.
  static const bool Installed = [] {
    QAccessible::installFactory(&MakeInterface);
    return true;
  }();
  (void)Installed;
}

bool IsOurs(QAccessibleInterface* Made) {
  // True when Made came from MakeInterface; the announcer is a plain QAccessibleWidget, so it is
  // told apart by its role and its mark.
  return dynamic_cast<ShownChildren*>(Made) != nullptr ||
         dynamic_cast<StatusLine*>(Made) != nullptr ||
         dynamic_cast<AccessibleMenuEntry*>(Made) != nullptr ||
         dynamic_cast<AccessibleKeyBox*>(Made) != nullptr ||
         (Made->role() == QAccessible::Notification && PartOf(Made->object()) == Part::Announcer);
}

// Marks Object and, should Qt already have made its usual interface for it
// (an event raised while the window was being built), drops that one, so
// that the next query goes through the factory.
void Mark(QObject* Object, Part Kind) {
  InstallFactory();
  FilterAccessibilityEvents();
  Object->setProperty(PartProperty, static_cast<int>(Kind));
  // These two kinds get no interface of their own, only event handling, so there is nothing to
  // replace.
  if (Kind == Part::LeftOut || Kind == Part::PacedValue) return;
  QAccessibleInterface* Made = QAccessible::queryAccessibleInterface(Object);
  if (Made != nullptr && !IsOurs(Made)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Made));
  }
}

// Tells assistive tools that a container's children changed when one of
// them is shown or hidden.
class ChildrenWatch : public QObject {
 public:
  // Parented to the container, so it is destroyed with it.
  explicit ChildrenWatch(QWidget* Container) : QObject(Container), Container_(Container) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // Only a child's own show or hide matters; a single ObjectReorder makes tools fetch the
    // container's children again.
    if (Event->type() == QEvent::ShowToParent || Event->type() == QEvent::HideToParent) {
      QAccessibleEvent Changed(Container_, QAccessible::ObjectReorder);
      QAccessible::updateAccessibility(&Changed);
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  QWidget* Container_;
};

}  // namespace

void ListShownChildrenOnly(QWidget* Container, QAccessible::Role Role) {
  // The role is stored before Mark, which may drop Qt's interface, so the factory finds it on the
  // next query.
  Container->setProperty(RoleProperty, static_cast<int>(Role));
  Mark(Container, Part::ShownChildren);
  auto* Watch = new ChildrenWatch(Container);
  // Only the children present now are watched; a widget added later is still listed while shown,
  // but showing or hiding it raises no reorder event.
  for (QObject* Object : Container->children()) {
    if (Object->isWidgetType()) Object->installEventFilter(Watch);
  }
}

void LeaveOutOfTree(QWidget* Widget) {
  Mark(Widget, Part::LeftOut);
}

void MakeStatusLine(QLabel* Status, QLabel* Detail) {
  // Detail may be null, and StatusLine then reads the status text alone.
  Status->setProperty(DetailProperty, QVariant::fromValue<QObject*>(Detail));
  Mark(Status, Part::StatusLine);
}

void NameMenuEntries(QWidget* Owner) {
  // Recurses into each submenu, so one call on the menu bar marks every entry below it.
  for (QAction* Entry : Owner->actions()) {
    Mark(Entry, Part::MenuEntry);
    QMenu* Opens = Entry->menu();
    if (Opens == nullptr) continue;
    // The menu, once open, is named by the entry that opens it.
    if (Opens->accessibleName().isEmpty())
      Opens->setAccessibleName(AccessibleMenuEntry::SpokenCaption(Entry->text()));
    NameMenuEntries(Opens);
  }
}

void ReadAsShown(QLineEdit* Box) {
  Mark(Box, Part::KeyBox);
}

void PaceValueEvents(QWidget* Widget) {
  Mark(Widget, Part::PacedValue);
}

QWidget* MakeAnnouncer(QWidget* Parent) {
  // Zero-sized and hidden, so it takes no room in the window; it exists only to carry a name in
  // events.
  auto* Announcer = new QWidget(Parent);
  Announcer->setObjectName(QStringLiteral("Announcer"));
  Announcer->setGeometry(0, 0, 0, 0);
  Announcer->hide();
  Mark(Announcer, Part::Announcer);
  return Announcer;
}

void AnnounceMenusOpening(QWidget* Owner, QWidget* Announcer) {
  for (QAction* Entry : Owner->actions()) {
    QMenu* Opens = Entry->menu();
    if (Opens == nullptr) continue;
    // Each call connects again, so calling this twice on the same menus announces every opening
    // twice; the name is read when the menu opens, so a menu named "File" announces "File menu".
    QObject::connect(Opens, &QMenu::aboutToShow, Announcer, [Opens, Announcer] {
      Announce(Announcer, Opens->accessibleName() + QStringLiteral(" menu"));
    });
    AnnounceMenusOpening(Opens, Announcer);
  }
}

void Announce(QWidget* Announcer, const QString& Text) {
  // Empty text is dropped; the same text twice is announced twice, since nothing compares it with
  // the last one.
  if (Text.isEmpty()) return;
  Announcer->setAccessibleName(Text);
  // The name is set before ObjectShow is raised on the notification part, so the reader speaks the
  // new text.
  QAccessibleEvent Shown(Announcer, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&Shown);
}

void AnnounceStatus(QLabel* Status) {
  // NameChanged is raised without changing the label, so the line's name, status and detail
  // together, is read again once both labels have been set.
  QAccessibleEvent Changed(Status, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&Changed);
}
