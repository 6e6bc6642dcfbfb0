#pragma once

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>

class QLineEdit;

// A key box as assistive tools see it, in place of Qt's own line-edit
// interface: every text it gives out (value, text queries, selections) is
// the text the box shows, so while the box masks the key they get the mask
// characters, as many as the box shows, and never a character of the key.
// Name and description are the widget's own (its buddy label, and
// whatever setAccessibleDescription set).
class AccessibleKeyBox : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit AccessibleKeyBox(QLineEdit* Box);

  // The box's text as it shows it: the mask characters, or the text itself
  // when the box shows it.
  static QString Shown(const QLineEdit* Box);
  // Text as the box would show it: unchanged when it shows its text, else
  // one mask character for each character of Text.
  static QString AsShown(const QLineEdit* Box, const QString& Text);

  QAccessible::State state() const override;
  QString text(QAccessible::Text Kind) const override;
  void* interface_cast(QAccessible::InterfaceType Kind) override;

  void selection(int SelectionIndex, int* StartOffset, int* EndOffset) const override;
  int selectionCount() const override;
  void addSelection(int StartOffset, int EndOffset) override;
  void removeSelection(int SelectionIndex) override;
  void setSelection(int SelectionIndex, int StartOffset, int EndOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int Position) override;
  QString text(int StartOffset, int EndOffset) const override;
  int characterCount() const override;
  QRect characterRect(int Offset) const override;
  int offsetAtPoint(const QPoint& Point) const override;
  void scrollToSubstring(int StartIndex, int EndIndex) override;
  QString attributes(int Offset, int* StartOffset, int* EndOffset) const override;

 private:
  QLineEdit* Box() const;
};
