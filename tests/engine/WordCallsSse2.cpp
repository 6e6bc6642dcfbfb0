// The word-unit test's calls compiled for the SSE2 kernel.

#include "Sse2Kernel.h"
#include "WordCalls.h"
#include "clsSerpent.h"
// clang-format off
#include "EngineBody.inl"
#include "WordCalls.inl"
// clang-format on

QUENMIRE_COMPILE_WORD_CALLS(Sse2Kernel)
