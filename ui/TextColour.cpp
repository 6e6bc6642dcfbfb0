/*
 * Reads and sets text colours through palettes; setting one copies the widget's palette, so only
 * its WindowText role changes.
 */
#include "ui/TextColour.h"

#include <QApplication>
#include <QWidget>

void SetTextColour(QWidget* Widget, const QColor& Colour) {
  QPalette Palette = Widget->palette();
  Palette.setColor(QPalette::WindowText, Colour);
  Widget->setPalette(Palette);
}

QColor MenuTextColour() {
  return QApplication::palette("QMenu").color(QPalette::Active, QPalette::WindowText);
}
