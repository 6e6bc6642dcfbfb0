#pragma once
// What both programs do at start-up, before a key is read or typed, so that
// the key and the plain contents never leave the process:
// - no core file: the core limit is set to 0 (soft and hard), so a crash
//   writes no dump, also where a crash reporter would keep one;
// - not dumpable (PR_SET_DUMPABLE 0): no dump through a core pipe either,
//   and no other process of the same user may attach a debugger to it or
//   read its memory (/proc/PID/mem); its /proc files belong to root;
// - the top of the calling thread's stack is locked into RAM (see
//   LockedMemory.h), for the key copies that live in the frames of the
//   commands this thread runs.
// Each step that the system refuses is left out; the program works all the
// same. Returns what was done, for the tests and a diagnosis.

struct ProcessProtection {
  bool NotDumpable = false;
  bool NoCoreFile = false;
  bool StackLocked = false;
};

ProcessProtection ProtectProcess();
