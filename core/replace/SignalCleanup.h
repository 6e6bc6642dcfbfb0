#pragma once
// The handler that removes a command's hidden temporary file when SIGINT,
// SIGTERM, SIGHUP or SIGQUIT ends the program, so that no half-written file
// (after a Decrypt: plain contents) is left; StaleTemporaries.h does the rest.

#include <signal.h>

#include <string>

#include "engine/StopSignals.h"

namespace quenmire {

// Blocks the stop signals on this thread while it exists, so that a name can
// be made and armed, or used and disarmed, as one step.
using CleanupSignalsBlocked = StopSignalsBlocked;

// The signals reach the command's thread: the programs block them at the top
// of main, before any thread starts, so every thread started during set-up
// (Qt's) inherits them blocked; the thread that runs commands accepts them
// again (AcceptStopSignals), and a command's own threads start with them
// blocked (StopSignalsBlocked). While that thread holds them back (a name made
// but not yet armed), a signal waits instead of ending the program through
// another thread.
//
// At the top of main, before any thread starts: blocks the stop signals on
// this thread and so on every thread started from it.
void BlockStopSignals();
// On the thread that runs the commands, once set-up has started its threads.
void AcceptStopSignals();

// Installs the handlers: until DisarmSignalCleanup, one of the signals first
// closes Fd (the file's descriptor, -1 for none) and removes Name from the
// folder FolderFd, then takes the action that was set before and raises the
// signal again. A signal that is ignored (as nohup and a shell's "&" leave
// SIGHUP and SIGINT) stays ignored: the command goes on. One name at a time;
// returns false when Name is too long to keep.
bool ArmSignalCleanup(int FolderFd, const std::string& Name, int Fd = -1);
// The command has closed the descriptor it armed with (call it with the
// signals blocked, together with the close): the handler leaves the number
// alone from then on, as another file may get it.
void SignalCleanupFileClosed();
// Puts the earlier actions back.
void DisarmSignalCleanup();

}  // namespace quenmire
