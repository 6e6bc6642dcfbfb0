#include "cli/RunCli.h"
#include "core/replace/SignalCleanup.h"
#include "engine/ProcessProtection.h"

int main(int argc, char** argv) {
  // No core file, no debugger, the stack's top locked: before any key is read.
  ProtectProcess();
  // The stop signals are blocked before anything could start a thread, and
  // accepted again on this thread, which runs the commands; every thread
  // that a command starts, starts with them blocked. So Ctrl+C still ends
  // the program at any time, and always on the thread whose handler removes
  // an unfinished file first (see SignalCleanup.h).
  quenmire::BlockStopSignals();
  quenmire::AcceptStopSignals();
  return quenmire::RunCli(argc, argv);
}
