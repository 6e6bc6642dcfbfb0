// The word-unit test's calls compiled for the portable kernel.

#include "PortableKernel.h"
#include "WordCalls.h"
#include "clsSerpent.h"
// clang-format off
#include "EngineBody.inl"
#include "WordCalls.inl"
// clang-format on

QUENMIRE_COMPILE_WORD_CALLS(PortableKernel)
