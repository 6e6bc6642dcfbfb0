#pragma once

#include <QAccessible>

class QLabel;
class QLineEdit;
class QWidget;

// How the windows' parts are presented to assistive tools (screen readers
// on the desktop's accessibility bus). The windows mark their parts with
// these calls; the program's accessibility factory, installed by the first
// of them, then gives each marked part its interface. Nothing visible
// changes.

// Container lists to assistive tools only the children a user can see: a
// hidden child or one left out by LeaveOutOfTree is not listed, and every time a child
// is shown or hidden the container says its children changed. Role is the
// container's role.
void ListShownChildrenOnly(QWidget* Container, QAccessible::Role Role);

// Widget is left out of its container's children: a picture or a line that
// says nothing, or a text that another part already reads out.
void LeaveOutOfTree(QWidget* Widget);

// Status becomes the window's status line: the role of a status bar, named
// by what it shows together with Detail (the line under it).
void MakeStatusLine(QLabel* Status, QLabel* Detail);

// Every entry of Owner (a menu bar or menu) and of its menus is read out by
// its caption without mnemonic marks and trailing blanks, with its keys
// (letter, path of letters from the menu bar, shortcut); each menu is named
// by the entry that opens it.
void NameMenuEntries(QWidget* Owner);

// Tells assistive tools that the status line Status now shows a command's
// outcome, also when its text is the same as before.
void AnnounceStatus(QLabel* Status);

// Box is read out as it shows: while it masks its text, assistive tools get
// the mask characters (in its value, its text and its text events), never a
// character of the text; while it shows the text, the text.
void ReadAsShown(QLineEdit* Box);

// Widget's value events (a progress bar's) reach assistive tools at most
// every PaceMs, with the latest value, and only when it changed.
void PaceValueEvents(QWidget* Widget);

// A hidden part of Parent that assistive tools take for a notification;
// Announce makes them read Text out through it at once, wherever the
// user's focus is. Nothing visible changes.
QWidget* MakeAnnouncer(QWidget* Parent);
void Announce(QWidget* Announcer, const QString& Text);

// Each menu of Owner (a menu bar or menu) says its name through Announcer
// as it opens, such as "File menu": a screen reader reads the entry that
// takes the focus but not the menu it is in.
void AnnounceMenusOpening(QWidget* Owner, QWidget* Announcer);
