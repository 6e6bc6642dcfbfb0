/*
 * Paints the key box's strength bar by filtering the box's own paint events: the box paints
 * normally, then the bar is drawn over its bottom edge. SetLevel stores a level and asks for a
 * repaint. Area turns the level into a rectangle and ColourOf turns it into a colour.
 */
#include "ui/KeyStrengthBar.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

namespace {

constexpr double Day = 24.0 * 60 * 60;
constexpr double Year = 365.25 * Day;
// The bar's thickness in pixels, below the text and inside the frame.
constexpr int Thickness = 2;

}  // namespace

KeyStrengthBar::KeyStrengthBar(QLineEdit* Box) : QObject(Box), Box_(Box) {
  Box->installEventFilter(this);
}

// For example, 3600 seconds gives Poor, 40 days gives Weak and 500 years gives Fair.
KeyStrengthBar::Level KeyStrengthBar::LevelFor(double Seconds) {
  if (Seconds < Day) return Level::Poor;
  if (Seconds < Year) return Level::Weak;
  if (Seconds < 1000 * Year) return Level::Fair;
  return Level::Strong;
}

QColor KeyStrengthBar::ColourOf(Level Shown) {
  switch (Shown) {
    case Level::None: break;
    case Level::Poor: return QColor(200, 0, 0);
    case Level::Weak: return QColor(230, 120, 0);
    case Level::Fair: return QColor(170, 170, 0);
    case Level::Strong: return QColor(0, 150, 0);
  }
  return {};
}

void KeyStrengthBar::SetLevel(Level Shown) {
  // An unchanged level skips the repaint.
  if (Shown == Level_) return;
  Level_ = Shown;
  Box_->update();
}

QRect KeyStrengthBar::Area() const {
  if (Level_ == Level::None) return {};
  const int Frame = Box_->hasFrame()
                        ? Box_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Box_)
                        : 0;
  const int Inside = Box_->width() - 2 * Frame;
  // The width grows with the level's number out of Strong's 4: Weak (2) with 200 pixels inside the
  // frame gives 200 * 2 / 4 = 100.
  const int Width = Inside * static_cast<int>(Level_) / static_cast<int>(Level::Strong);
  return QRect(Frame, Box_->height() - Frame - Thickness, Width, Thickness);
}

// The box paints itself first; the bar goes over the bottom of its face.
bool KeyStrengthBar::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched != Box_ || Event->type() != QEvent::Paint || Level_ == Level::None)
    return QObject::eventFilter(Watched, Event);
  // The box paints itself here, before the bar, so the bar lands on top of the text; returning
  // true keeps the box from painting a second time over it.
  static_cast<QObject*>(Box_)->event(Event);
  QPainter Painter(Box_);
  Painter.fillRect(Area(), ColourOf(Level_));
  return true;
}
