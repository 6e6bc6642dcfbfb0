#pragma once

#include <functional>

class frmMain;

// The desktop program from start to end. It first makes the process keep
// its key to itself (no core file, not dumpable: ProcessProtection.h),
// before a window exists. The start-up argument is taken from
// the argument list before QApplication is made, and QApplication is given
// only the program's own name: a file named like one of Qt's options
// ("-reverse", "-style") loads like any other, and Qt takes no options from
// the command line. WhenShown, if given, runs once the event loop has started
// with the main window shown (a test driver works the window from there).
int RunProgram(int Count, char** Arguments, const std::function<void(frmMain&)>& WhenShown = {});
