/*
 * Builds the windows' 8-point sans-serif font, plain or bold.
 */
#include "ui/ClassicFont.h"

QFont ClassicFont(bool Bold) {
  QFont Font(QStringLiteral("Sans Serif"));
  Font.setStyleHint(QFont::SansSerif);
  Font.setPointSizeF(8.0);
  Font.setBold(Bold);
  return Font;
}
