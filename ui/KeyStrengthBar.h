#pragma once

#include <QColor>
#include <QObject>
#include <QRect>

class QLineEdit;

// A thin bar painted along the bottom inside a key box's frame that shows how
// long the typed key would hold against guessing: the longer it holds, the
// longer and greener the bar. It is painted over the box after the box has
// painted itself, so the box keeps its place, its size and its children, and
// nothing is added to what assistive tools see (they read the same estimate
// in words from the box's description).
class KeyStrengthBar : public QObject {
  Q_OBJECT

 public:
  // None: no bar (an empty key). Poor: guessed in under a day; Weak: under a
  // year; Fair: under a thousand years; Strong: longer.
  enum class Level { None, Poor, Weak, Fair, Strong };

  explicit KeyStrengthBar(QLineEdit* Box);

  // The level of a key that would be guessed in Seconds.
  static Level LevelFor(double Seconds);
  // The bar's colour at a level (invalid for None).
  static QColor ColourOf(Level Shown);

  void SetLevel(Level Shown);
  Level CurrentLevel() const { return Level_; }
  // The part of the box the bar covers, in the box's coordinates: empty for
  // None, the whole width inside the frame for Strong.
  QRect Area() const;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QLineEdit* Box_;
  Level Level_ = Level::None;
};
