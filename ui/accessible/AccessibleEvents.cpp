/*
 * Installs itself as Qt's accessibility update handler, in front of whichever handler was there
 * before, and routes each event by the part its object is marked as. A key box's text and value
 * events are rebuilt with the text as shown before they pass on. A paced part's value changes are
 * held back and sent later from a timer. A left-out part's text and value events are dropped.
 * Everything that goes on, rebuilt or not, passes through Forward, so the earlier handler, or Qt's
 * own delivery, still sees it.
 */
#include "ui/accessible/AccessibleEvents.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "ui/accessible/AccessibleKeyBox.h"
#include "ui/accessible/PartKind.h"

namespace {

// The handler that was installed before Filter; null when Qt's own delivery was in place.
QAccessible::UpdateHandler Next = nullptr;
void Filter(QAccessibleEvent* Event);

// Passes Event on as if this filter were not there.
void Forward(QAccessibleEvent* Event) {
  if (Next != nullptr) {
    Next(Event);
    return;
  }
  // No handler before this one: Qt hands the event to the bridge itself.
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(Event);
  QAccessible::installUpdateHandler(&Filter);
}

// Each text event is rebuilt with the same position and cursor, with its text passed through
// AsShown, so inserting "ab" into a masked box sends two mask characters; a value change carries
// the box's whole shown text.
void ForwardAsShown(QLineEdit* Box, QAccessibleEvent* Event) {
  switch (Event->type()) {
    case QAccessible::TextInserted: {
      auto* Inserted = static_cast<QAccessibleTextInsertEvent*>(Event);
      QAccessibleTextInsertEvent Shown(Box, Inserted->changePosition(),
                                       AccessibleKeyBox::AsShown(Box, Inserted->textInserted()));
      Shown.setCursorPosition(Inserted->cursorPosition());
      Forward(&Shown);
      return;
    }
    case QAccessible::TextRemoved: {
      auto* Removed = static_cast<QAccessibleTextRemoveEvent*>(Event);
      QAccessibleTextRemoveEvent Shown(Box, Removed->changePosition(),
                                       AccessibleKeyBox::AsShown(Box, Removed->textRemoved()));
      Shown.setCursorPosition(Removed->cursorPosition());
      Forward(&Shown);
      return;
    }
    case QAccessible::TextUpdated: {
      auto* Updated = static_cast<QAccessibleTextUpdateEvent*>(Event);
      QAccessibleTextUpdateEvent Shown(Box, Updated->changePosition(),
                                       AccessibleKeyBox::AsShown(Box, Updated->textRemoved()),
                                       AccessibleKeyBox::AsShown(Box, Updated->textInserted()));
      Shown.setCursorPosition(Updated->cursorPosition());
      Forward(&Shown);
      return;
    }
    case QAccessible::ValueChanged: {
      QAccessibleValueChangeEvent Shown(Box, AccessibleKeyBox::Shown(Box));
      Forward(&Shown);
      return;
    }
    default: Forward(Event); return;
  }
}

// The paced parts' clock: when a value event last went out.
QElapsedTimer& LastPaced() {
  // One clock shared by all paced parts, so PaceMs spaces their events together rather than part
  // by part.
  static QElapsedTimer Last;
  return Last;
}

// Per-part dynamic properties: the last value sent, and whether a timer is already waiting for
// that part.
constexpr const char* SentProperty = "AccessiblePacedSent";
constexpr const char* WaitingProperty = "AccessiblePacedWaiting";

// The value is read at send time, not taken from the event, so a delayed send carries the latest
// value; a value equal to the last one sent is dropped and does not restart the clock.
void SendValue(QObject* Part) {
  QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Part);
  QAccessibleValueInterface* Value = Interface != nullptr ? Interface->valueInterface() : nullptr;
  if (Value == nullptr) return;
  const QVariant Now = Value->currentValue();
  if (Part->property(SentProperty) == Now) return;
  Part->setProperty(SentProperty, Now);
  LastPaced().start();
  QAccessibleValueChangeEvent Changed(Part, Now);
  Forward(&Changed);
}

void Pace(QObject* Part) {
  if (Part->property(WaitingProperty).toBool()) return;
  // Before any send the clock is invalid and counts as a full PaceMs, so the first event goes out
  // at once; an event 100 ms after the last send waits 150 ms.
  const qint64 Since = LastPaced().isValid() ? LastPaced().elapsed() : PaceMs;
  if (Since >= PaceMs) {
    SendValue(Part);
    return;
  }
  // While this flag is set, later value events return at once; the timer's send picks up whatever
  // the value is by then.
  Part->setProperty(WaitingProperty, true);
  // Part is the timer's context, so the call does not run once Part has been destroyed.
  QTimer::singleShot(static_cast<int>(PaceMs - Since), Qt::PreciseTimer, Part, [Part] {
    Part->setProperty(WaitingProperty, false);
    SendValue(Part);
  });
}

// The event types that carry or announce a text or a value; a left-out part drops only these,
// while events such as focus or show still pass.
bool SaysWhatItShows(QAccessible::Event Type) {
  switch (Type) {
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::ValueChanged:
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextAttributeChanged:
    case QAccessible::TextColumnChanged: return true;
    default: return false;
  }
}

void Filter(QAccessibleEvent* Event) {
  QObject* Object = Event->object();
  // An event without an object counts as unmarked and is forwarded.
  switch (Object != nullptr ? PartOf(Object) : AccessiblePart::None) {
    case AccessiblePart::KeyBox:
      if (auto* Box = qobject_cast<QLineEdit*>(Object)) {
        ForwardAsShown(Box, Event);
        return;
      }
      // A KeyBox mark on something other than a line edit falls through to plain forwarding.
      break;
    case AccessiblePart::PacedValue:
      // Only value changes are paced; a paced part's other events go straight through.
      if (Event->type() == QAccessible::ValueChanged) {
        Pace(Object);
        return;
      }
      break;
    case AccessiblePart::LeftOut:
      if (SaysWhatItShows(Event->type())) return;
      break;
    default: break;
  }
  Forward(Event);
}

}  // namespace

// While Filter is still in front, installUpdateHandler returns Filter itself, and keeping Next
// then stops Filter from forwarding to itself; when another handler had taken its place, that
// handler becomes Next.
void FilterAccessibilityEvents() {
  const QAccessible::UpdateHandler Before = QAccessible::installUpdateHandler(&Filter);
  if (Before != &Filter) Next = Before;
}
