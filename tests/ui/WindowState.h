#pragma once

#include <QColor>
#include <QString>
#include <ostream>

class QWidget;

// Whether a group of controls that always go together is shown (or a group
// of menu entries enabled); Mixed is always a fault.
enum class Group { Off, On, Mixed };

// What the main window's state table speaks of, read off the real controls.
// The defaults are the state Start.
struct WindowState {
  QString Label1 = QStringLiteral("Load file...");
  QString Label4;
  Group KeyControls = Group::Off;  // lblPassword, txtPassword, Label3, Check1 shown
  bool Menu = false;               // the Encryption menu enabled
  Group OtherEntries = Group::On;  // mnuFileOpen, mnuSalir, mnuAyuda, mnuEnc, mnuDes enabled
  QString lblMessage;
  QColor MessageColour;  // only read while lblMessage shows some text
  QString Label5;
  QString txtFileName;
  int ProgressBar1 = 0;
  QString Label2;
  Qt::CursorShape Pointer = Qt::ArrowCursor;

  bool operator==(const WindowState&) const = default;
};

WindowState ReadWindowState(const QWidget* MainWindow);

void PrintTo(const WindowState& State, std::ostream* Out);

// The colours of the status line.
inline const QColor DarkRed(128, 0, 0);
inline const QColor Green(0, 128, 0);
