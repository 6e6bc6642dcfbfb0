#pragma once

#include <QAccessible>

class QLabel;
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
// its caption without mnemonic marks and trailing blanks.
void NameMenuEntries(QWidget* Owner);

// Tells assistive tools that the status line Status now shows a command's
// outcome, also when its text is the same as before.
void AnnounceStatus(QLabel* Status);
