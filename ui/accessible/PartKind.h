#pragma once

#include <QObject>

// What a part marked by AccessibleParts is, kept in a dynamic property of
// the part so that the accessibility factory and the event filter find it.
enum class AccessiblePart {
  None,
  ShownChildren,
  LeftOut,
  StatusLine,
  MenuEntry,
  KeyBox,
  PacedValue,
  Announcer,
};

inline constexpr const char* AccessiblePartProperty = "AccessiblePart";

inline AccessiblePart PartOf(const QObject* Object) {
  return static_cast<AccessiblePart>(Object->property(AccessiblePartProperty).toInt());
}
