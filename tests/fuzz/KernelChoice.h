#pragma once
// Forcing each column kernel on an engine object. The only place in the fuzz
// targets that reaches into the engine through its test access.

#include <functional>

class clsSerpent;

// Runs Body once for every kernel this processor runs, with Engine set to use
// that kernel; Name names it. Afterwards the engine is left on the last one.
void ForEachKernel(clsSerpent& Engine, const std::function<void(const char* Name)>& Body);
