#include "core/replace/SignalCleanup.h"
#include "ui/RunProgram.h"

int main(int argc, char* argv[]) {
  // The stop signals are blocked before QApplication exists, so that the
  // threads Qt starts while it sets up (the display connection, the
  // accessibility bus) inherit them blocked. Once the window is shown, this
  // thread, which runs the commands, accepts them again: Ctrl+C in the
  // terminal still ends the program, and a signal sent to the process goes
  // to this thread, whose handler removes an unfinished file first (see
  // SignalCleanup.h). The threads a command starts get them blocked too.
  quenmire::BlockStopSignals();
  return RunProgram(argc, argv, [](frmMain&) { quenmire::AcceptStopSignals(); });
}
