/*
 * Reads the main window's real controls, found by object name, into a WindowState that tests
 * compare with == against a state from the table. It also prints that state for failure messages.
 * Controls that belong together are folded into one Group value, so a partial change shows up as
 * Mixed instead of passing unnoticed.
 */
#include "tests/ui/WindowState.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <initializer_list>

#include "tests/ui/QtPrinting.h"

namespace {

// Callers dereference the result at once, so every name read below must name a child of the window
// with that type.
template <typename T>
T* Find(const QWidget* Window, const char* Name) {
  return Window->findChild<T*>(QString::fromLatin1(Name));
}

// On only when every flag is true, Off when none is, Mixed otherwise: {true, false, true} leaves
// Any true and All false, so it gives Mixed.
Group Together(std::initializer_list<bool> Flags) {
  bool Any = false;
  bool All = true;
  for (bool Flag : Flags) {
    Any = Any || Flag;
    All = All && Flag;
  }
  return All ? Group::On : (Any ? Group::Mixed : Group::Off);
}

const char* GroupName(Group Value) {
  switch (Value) {
    case Group::Off: return "off";
    case Group::On: return "on";
    case Group::Mixed: return "MIXED";
  }
  // Reached only for a value outside the three enumerators.
  return "?";
}

}  // namespace

WindowState ReadWindowState(const QWidget* W) {
  // isVisibleTo(W) asks whether the control would show whenever the window shows, so the answer
  // does not depend on the window itself being on screen.
  auto Shown = [W](const char* Name) { return Find<QWidget>(W, Name)->isVisibleTo(W); };
  auto Enabled = [W](const char* Name) { return Find<QAction>(W, Name)->isEnabled(); };
  WindowState S;
  S.Label1 = Find<QLabel>(W, "Label1")->text();
  S.Label4 = Find<QLabel>(W, "Label4")->text();
  S.KeyControls =
      Together({Shown("lblPassword"), Shown("txtPassword"), Shown("Label3"), Shown("Check1")});
  // The menu's enabled state is read from its menuAction, the entry that opens it in the menu bar.
  S.Menu = Find<QMenu>(W, "Menu")->menuAction()->isEnabled();
  S.OtherEntries = Together({Enabled("mnuFileOpen"), Enabled("mnuSalir"), Enabled("mnuAyuda"),
                             Enabled("mnuEnc"), Enabled("mnuDes")});
  const QLabel* Message = Find<QLabel>(W, "lblMessage");
  S.lblMessage = Message->text();
  // With no visible text the colour stays the default invalid QColor, so a blank message compares
  // equal whatever the palette holds.
  if (!S.lblMessage.trimmed().isEmpty())
    S.MessageColour = Message->palette().color(QPalette::WindowText);
  S.Label5 = Find<QLabel>(W, "Label5")->text();
  S.txtFileName = Find<QLineEdit>(W, "txtFileName")->text();
  S.ProgressBar1 = Find<QProgressBar>(W, "ProgressBar1")->value();
  S.Label2 = Find<QLabel>(W, "Label2")->text();
  S.Pointer = W->cursor().shape();
  return S;
}

// Prints every field on one line; the QString and QColor fields go through the PrintTo overloads
// from QtPrinting.h, and the pointer shape prints as its enum number.
void PrintTo(const WindowState& S, std::ostream* Out) {
  *Out << "{Label1 ";
  PrintTo(S.Label1, Out);
  *Out << ", Label4 ";
  PrintTo(S.Label4, Out);
  *Out << ", key controls " << GroupName(S.KeyControls) << ", Menu " << (S.Menu ? "on" : "off")
       << ", other entries " << GroupName(S.OtherEntries) << ", lblMessage ";
  PrintTo(S.lblMessage, Out);
  *Out << " in ";
  PrintTo(S.MessageColour, Out);
  *Out << ", Label5 ";
  PrintTo(S.Label5, Out);
  *Out << ", txtFileName ";
  PrintTo(S.txtFileName, Out);
  *Out << ", ProgressBar1 " << S.ProgressBar1 << ", Label2 ";
  PrintTo(S.Label2, Out);
  *Out << ", pointer " << static_cast<int>(S.Pointer) << "}";
}
