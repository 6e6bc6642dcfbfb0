/*
 * Draws the padlock with QPainter on a transparent square. Every coordinate and pen width is a
 * fraction of Size, so one drawing serves any size, and LockIcon gathers several sizes into one
 * icon.
 */
#include "ui/LockPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap LockPicture(int Size) {
  QPixmap Picture(Size, Size);
  Picture.fill(Qt::transparent);
  QPainter Painter(&Picture);
  Painter.setRenderHint(QPainter::Antialiasing);
  const qreal S = Size;

  // Shackle: a steel arch whose legs go down into the body.
  QPen Steel(QColor(96, 104, 116), S * 0.12, Qt::SolidLine, Qt::FlatCap);
  Painter.setPen(Steel);
  Painter.setBrush(Qt::NoBrush);
  const QRectF Arch(S * 0.27, S * 0.08, S * 0.46, S * 0.46);
  // Angles are in sixteenths of a degree, so 0 to 180 * 16 draws the upper half circle.
  Painter.drawArc(Arch, 0, 180 * 16);
  // The legs run from the arch's middle height down to half the picture. That is below the body's
  // top at 0.42, so the body, drawn afterwards, covers their ends.
  Painter.drawLine(QPointF(Arch.left(), Arch.center().y()), QPointF(Arch.left(), S * 0.5));
  Painter.drawLine(QPointF(Arch.right(), Arch.center().y()), QPointF(Arch.right(), S * 0.5));

  // Body: a brass block with a darker rim.
  const QRectF Body(S * 0.12, S * 0.42, S * 0.76, S * 0.52);
  QLinearGradient Brass(Body.topLeft(), Body.bottomRight());
  Brass.setColorAt(0.0, QColor(250, 214, 92));
  Brass.setColorAt(1.0, QColor(196, 140, 24));
  // The rim keeps at least one pixel: at 16 pixels, 0.04 of the size would be only 0.64.
  Painter.setPen(QPen(QColor(128, 88, 8), qMax<qreal>(1.0, S * 0.04)));
  Painter.setBrush(Brass);
  Painter.drawRoundedRect(Body, S * 0.08, S * 0.08);

  // Keyhole: a round head and a tapering slot.
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(QColor(60, 40, 10));
  const QPointF Hole(S * 0.5, S * 0.62);
  Painter.drawEllipse(Hole, S * 0.075, S * 0.075);
  QPainterPath Slot;
  // The slot is a trapezoid from the head's centre down to 0.82 of the size, widening from 0.08 to
  // 0.12 of it, still inside the body, which ends at 0.94.
  Slot.moveTo(Hole.x() - S * 0.04, Hole.y());
  Slot.lineTo(Hole.x() + S * 0.04, Hole.y());
  Slot.lineTo(Hole.x() + S * 0.06, S * 0.82);
  Slot.lineTo(Hole.x() - S * 0.06, S * 0.82);
  Slot.closeSubpath();
  Painter.drawPath(Slot);
  return Picture;
}

QIcon LockIcon() {
  QIcon Icon;
  for (int Size : {16, 24, 32, 48, 64, 128, 256}) Icon.addPixmap(LockPicture(Size));
  return Icon;
}
