// The key box's helpers: the estimate of how long the typed key would hold
// against guessing (a bar inside the box, and the same words in its tooltip
// and description), and its context menu's "Generate a strong key".
#include <QCheckBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QTextDocument>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "core/KeyGenerator.h"
#include "core/KeyStrength.h"
#include "core/format/FormatFacts.h"
#include "engine/SecureWipe.h"
#include "ui/DialogService.h"
#include "ui/KeyStrengthBar.h"
#include "ui/frmMain.h"

namespace {

// What the estimate says, in words that never hold the key itself.
QString StrengthWords(const quenmire::KeyStrength& Strength) {
  const QString Duration =
      QString::fromStdString(quenmire::DescribeDuration(Strength.SecondsWithGraphicsCards));
  if (Strength.Weak)
    return QStringLiteral(
               "This key could be guessed in %1 by a computer with graphics cards. "
               "A random key of 16 characters or more is safe: \"Generate a strong key\" "
               "in this box's context menu makes one.")
        .arg(Duration);
  return QStringLiteral(
             "This key would hold: a computer with graphics cards would need %1 to guess it.")
      .arg(Duration);
}

// The keyboard's ways to a text box's context menu, the Menu key and
// Shift+F10, which this platform does not turn into a context-menu request
// by itself: they run Open instead of reaching the box.
class MenuKeys : public QObject {
 public:
  MenuKeys(QObject* Parent, std::function<void()> Open) : QObject(Parent), Open_(std::move(Open)) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::KeyPress) {
      const auto* Key = static_cast<QKeyEvent*>(Event);
      const QKeyCombination Pressed = Key->keyCombination();
      if (Pressed == QKeyCombination(Qt::Key_Menu) ||
          Pressed == QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)) {
        Open_();
        return true;
      }
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  std::function<void()> Open_;
};

// Runs BeforeEmptying ahead of a key press that leaves the box empty or
// replaces its whole text (typing, pasting or deleting over the whole
// selection; deleting its last character). Qt makes such a change on a new
// text and gives the old storage back as it was; emptied first, the box
// keeps working in storage the program overwrote. A delete is then done:
// the key press ends here.
class WholeTextEdits : public QObject {
 public:
  WholeTextEdits(QLineEdit* Box, std::function<void()> BeforeEmptying)
      : QObject(Box), Box_(Box), BeforeEmptying_(std::move(BeforeEmptying)) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::KeyPress || Box_->isReadOnly())
      return QObject::eventFilter(Watched, Event);
    const auto* Key = static_cast<QKeyEvent*>(Event);
    const qsizetype Size = Box_->text().size();
    const bool Deletes = Key->key() == Qt::Key_Backspace || Key->key() == Qt::Key_Delete;
    const bool Writes = Key->matches(QKeySequence::Paste) ||
                        (!Key->text().isEmpty() && Key->text().at(0).isPrint() &&
                         (Key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0);
    const bool Whole = Size > 0 && Box_->selectedText().size() == Size;
    const bool Last = Size == 1 && !Box_->hasSelectedText() && Key->modifiers() == Qt::NoModifier &&
                      ((Key->key() == Qt::Key_Backspace && Box_->cursorPosition() == 1) ||
                       (Key->key() == Qt::Key_Delete && Box_->cursorPosition() == 0));
    if ((Whole && (Deletes || Writes)) || Last) {
      BeforeEmptying_();
      if (Deletes) return true;
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  QLineEdit* Box_;
  std::function<void()> BeforeEmptying_;
};

}  // namespace

// The key box's text lives in storage reserved for far more than the
// longest key, which the box then changes in place as keys are typed,
// deleted or pasted (its characters may move within it, never out of it:
// Qt moves a text within its storage to insert at its start only while the
// text fills less than a third of it): no copy of the key is left behind in
// storage given back, and WipeKeyBox overwrites all of it.
void frmMain::SetKeyBoxText(const QString& Text) {
  QString Room;
  Room.reserve(8 * static_cast<qsizetype>(quenmire::MaxKeyLength));
  Room.append(Text);
  KeyRoom_ = Room.constData();
  KeyRoomSize_ = Room.capacity();
  txtPassword->setText(Room);  // shared, not copied: the box holds Room
}

void frmMain::WipeKeyBox() {
  if (WipingKeyBox_) return;
  WipingKeyBox_ = true;
  {
    // Shares the box's storage; only the box and this copy hold it.
    const QString Held = txtPassword->text();
    const QChar* Data = Held.constData();
    if (KeyRoom_ != nullptr && Data >= KeyRoom_ && Data < KeyRoom_ + KeyRoomSize_ &&
        Held.capacity() == KeyRoomSize_) {
      explicit_bzero(const_cast<QChar*>(KeyRoom_),
                     static_cast<std::size_t>(KeyRoomSize_) * sizeof(QChar));
    } else if (!Held.isEmpty()) {
      explicit_bzero(const_cast<QChar*>(Data),
                     static_cast<std::size_t>(Held.size()) * sizeof(QChar));
    }
    // A new text drops the undo history, whose entries hold the key's
    // characters one by one.
    SetKeyBoxText(QString());
  }
  WipingKeyBox_ = false;
}

void frmMain::WatchKeyStrength() {
  SetKeyBoxText(QString());
  // Emptied by the user: nothing of the key stays in the box, and Undo no
  // longer brings it back.
  connect(txtPassword, &QLineEdit::textChanged, this, [this](const QString& Text) {
    if (Text.isEmpty()) WipeKeyBox();
  });
  txtPassword->installEventFilter(new WholeTextEdits(txtPassword, [this] { WipeKeyBox(); }));
  KeyBoxDescription_ = txtPassword->accessibleDescription();
  StrengthBar_ = new KeyStrengthBar(txtPassword);
  connect(txtPassword, &QLineEdit::textChanged, this, &frmMain::ShowKeyStrength);

  txtPassword->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(txtPassword, &QWidget::customContextMenuRequested, this, &frmMain::ShowKeyBoxMenu);
  txtPassword->installEventFilter(new MenuKeys(this, [this] {
    ShowKeyBoxMenu(txtPassword->inputMethodQuery(Qt::ImCursorRectangle).toRect().bottomLeft());
  }));
}

void frmMain::ShowKeyStrength() {
  KeyStrengthBar::Level Shown = KeyStrengthBar::Level::None;
  QString Tip;
  QString Description = KeyBoxDescription_;
  if (!txtPassword->text().isEmpty()) {
    // The key as the estimate takes it; this copy is overwritten once read.
    QByteArray KeyBytes = txtPassword->text().toUtf8();
    const quenmire::KeyStrength Strength = quenmire::EstimateKeyStrength(
        std::string_view(KeyBytes.constData(), static_cast<std::size_t>(KeyBytes.size())));
    SecureWipe(KeyBytes.data(), static_cast<std::size_t>(KeyBytes.size()));
    const QString Words = StrengthWords(Strength);
    Shown = KeyStrengthBar::LevelFor(Strength.SecondsWithGraphicsCards);
    // As rich text, so that the tooltip breaks its lines instead of running
    // across the screen.
    Tip = Qt::convertFromPlainText(Words, Qt::WhiteSpaceNormal);
    Description = Words + QLatin1Char(' ') + KeyBoxDescription_;
  }
  StrengthBar_->SetLevel(Shown);
  // Set only when they change: each change is told to assistive tools.
  if (txtPassword->toolTip() != Tip) txtPassword->setToolTip(Tip);
  if (txtPassword->accessibleDescription() != Description)
    txtPassword->setAccessibleDescription(Description);
}

// The box's own editing entries, then "Generate a strong key". The menu is
// shown without waiting for it, and removes itself once closed.
void frmMain::ShowKeyBoxMenu(const QPoint& Where) {
  QMenu* Entries = txtPassword->createStandardContextMenu();
  Entries->setObjectName(QStringLiteral("KeyBoxMenu"));
  Entries->setAttribute(Qt::WA_DeleteOnClose);
  Entries->addSeparator();
  QAction* Generate = Entries->addAction(QStringLiteral("Generate a strong key"));
  Generate->setObjectName(QStringLiteral("mnuGenerateKey"));
  connect(Generate, &QAction::triggered, this, &frmMain::GenerateKeyCommand);
  Entries->popup(txtPassword->mapToGlobal(Where));
}

// A new random key fills the box and shows, so that it can be written down.
// When the system's random source fails, the box keeps what it held.
void frmMain::GenerateKeyCommand() {
  if (!txtPassword->isVisible()) return;
  std::string Key;
  try {
    Key = quenmire::GenerateStrongKey();
  } catch (const std::exception& Error) {
    Dialogs_.ShowMessage(this, QMessageBox::Critical, QStringLiteral("Key not generated"),
                         QStringLiteral("No key could be generated (%1). The key box is unchanged.")
                             .arg(QString::fromLocal8Bit(Error.what())));
    return;
  }
  const WipeOnExit<std::string> WipeKey(Key);
  WipeKeyBox();
  QString Text = QString::fromLatin1(Key.data(), static_cast<qsizetype>(Key.size()));
  SetKeyBoxText(Text);
  explicit_bzero(Text.data(), static_cast<std::size_t>(Text.size()) * sizeof(QChar));
  Check1->setChecked(true);
  txtPassword->setFocus();
}
