/*
 * Centres a window by its frame, title bar included, on the available area of its screen.
 */
#include "ui/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget* Window) {
  const QScreen* Screen = Window->screen();
  if (Screen == nullptr) return;
  QRect Frame = Window->frameGeometry();
  Frame.moveCenter(Screen->availableGeometry().center());
  Window->move(Frame.topLeft());
}
