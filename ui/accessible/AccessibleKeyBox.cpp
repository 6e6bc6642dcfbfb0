#include "ui/accessible/AccessibleKeyBox.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>

namespace {
// The blank a line edit leaves between its text area's edge and the text.
constexpr int TextIndent = 2;
}  // namespace

AccessibleKeyBox::AccessibleKeyBox(QLineEdit* Box)
    : QAccessibleWidget(Box, QAccessible::EditableText) {}

QLineEdit* AccessibleKeyBox::Box() const {
  return static_cast<QLineEdit*>(widget());
}

QString AccessibleKeyBox::Shown(const QLineEdit* Box) {
  return Box->displayText();
}

QString AccessibleKeyBox::AsShown(const QLineEdit* Box, const QString& Text) {
  switch (Box->echoMode()) {
    case QLineEdit::Normal: return Text;
    case QLineEdit::NoEcho: return {};
    case QLineEdit::Password:
    case QLineEdit::PasswordEchoOnEdit: break;
  }
  // The mask character the box paints (its style sheet may set its own).
  const QChar Mask(Box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, Box));
  return QString(Text.size(), Mask);
}

QAccessible::State AccessibleKeyBox::state() const {
  QAccessible::State State = QAccessibleWidget::state();
  if (Box()->isReadOnly()) {
    State.readOnly = true;
  } else {
    State.editable = true;
  }
  State.passwordEdit = Box()->echoMode() != QLineEdit::Normal;
  State.selectableText = true;
  return State;
}

QString AccessibleKeyBox::text(QAccessible::Text Kind) const {
  if (Kind == QAccessible::Value) return Shown(Box());
  return QAccessibleWidget::text(Kind);
}

void* AccessibleKeyBox::interface_cast(QAccessible::InterfaceType Kind) {
  if (Kind == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(Kind);
}

void AccessibleKeyBox::selection(int SelectionIndex, int* StartOffset, int* EndOffset) const {
  *StartOffset = *EndOffset = 0;
  if (SelectionIndex != 0 || !Box()->hasSelectedText()) return;
  *StartOffset = Box()->selectionStart();
  *EndOffset = Box()->selectionEnd();
}

int AccessibleKeyBox::selectionCount() const {
  return Box()->hasSelectedText() ? 1 : 0;
}

void AccessibleKeyBox::addSelection(int StartOffset, int EndOffset) {
  setSelection(0, StartOffset, EndOffset);
}

void AccessibleKeyBox::removeSelection(int SelectionIndex) {
  if (SelectionIndex == 0) Box()->deselect();
}

void AccessibleKeyBox::setSelection(int SelectionIndex, int StartOffset, int EndOffset) {
  if (SelectionIndex != 0) return;
  Box()->setSelection(StartOffset, EndOffset - StartOffset);
}

int AccessibleKeyBox::cursorPosition() const {
  return Box()->cursorPosition();
}

void AccessibleKeyBox::setCursorPosition(int Position) {
  Box()->setCursorPosition(Position);
}

QString AccessibleKeyBox::text(int StartOffset, int EndOffset) const {
  const QString All = Shown(Box());
  if (EndOffset < 0 || EndOffset > All.size()) EndOffset = static_cast<int>(All.size());
  if (StartOffset < 0 || StartOffset > EndOffset) return {};
  return All.mid(StartOffset, EndOffset - StartOffset);
}

int AccessibleKeyBox::characterCount() const {
  return static_cast<int>(Shown(Box()).size());
}

// The character's cell as the box paints it, on the screen (the text drawn
// from the start of the box's text area: a key of at most 32 characters
// fits, so the box never scrolls it).
QRect AccessibleKeyBox::characterRect(int Offset) const {
  const QString All = Shown(Box());
  if (Offset < 0 || Offset >= All.size()) return {};
  const QFontMetrics Metrics(Box()->font());
  const QRect Area = Box()->contentsRect().marginsRemoved(Box()->textMargins());
  const int Top = Area.center().y() - Metrics.height() / 2;
  const QRect Cell(Area.left() + TextIndent + Metrics.horizontalAdvance(All.left(Offset)), Top,
                   Metrics.horizontalAdvance(All.at(Offset)), Metrics.height());
  return Cell.translated(Box()->mapToGlobal(QPoint(0, 0)));
}

int AccessibleKeyBox::offsetAtPoint(const QPoint& Point) const {
  const QPoint Local = Box()->mapFromGlobal(Point);
  if (!Box()->rect().contains(Local)) return -1;
  return Box()->cursorPositionAt(Local);
}

void AccessibleKeyBox::scrollToSubstring(int, int EndIndex) {
  Box()->setCursorPosition(EndIndex);
}

// The box's text has no attributes: one run over all of it. A screen reader
// puts a line's text together run by run, so a run that ends where it
// begins leaves its character out (Orca read a selection one short).
QString AccessibleKeyBox::attributes(int, int* StartOffset, int* EndOffset) const {
  *StartOffset = 0;
  *EndOffset = characterCount();
  return {};
}
