#pragma once

#include <QRect>

// The window layouts are laid out in twips (1/1440 inch). At 96 dpi one
// pixel is 15 twips; Qt scales the resulting device-independent pixels for
// high-DPI screens.
constexpr int TwipsPerPixel = 15;

constexpr int Px(int Twips) {
  return (Twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

// A rectangle given as left, top, width and height in twips. The right and
// bottom edges are rounded on their own so that neighbouring controls keep
// their spacing.
inline QRect TwipRect(int Left, int Top, int Width, int Height) {
  return QRect(QPoint(Px(Left), Px(Top)), QPoint(Px(Left + Width) - 1, Px(Top + Height) - 1));
}
