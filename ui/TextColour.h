#pragma once

#include <QColor>

class QWidget;

// The text colour of a label (its palette's WindowText).
void SetTextColour(QWidget* Widget, const QColor& Colour);

// The system's menu-text colour.
QColor MenuTextColour();
