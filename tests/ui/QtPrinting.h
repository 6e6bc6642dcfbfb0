/*
 * Lets GoogleTest failure messages print a QString as quoted text and a QColor as its red, green
 * and blue parts.
 */
#pragma once

#include <QColor>
#include <QString>
#include <ostream>

// Readable Qt values in GoogleTest failure messages.
inline void PrintTo(const QString& Text, std::ostream* Out) {
  *Out << '"' << Text.toStdString() << '"';
}

inline void PrintTo(const QColor& Colour, std::ostream* Out) {
  if (!Colour.isValid())
    *Out << "(no colour)";
  else
    *Out << "RGB(" << Colour.red() << ", " << Colour.green() << ", " << Colour.blue() << ")";
}
