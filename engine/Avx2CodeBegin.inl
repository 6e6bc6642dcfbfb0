// Opens the code compiled with AVX2: the target pragmas (GCC's target pragma,
// or Clang's attribute pragma that gives every function defined after it the
// target attribute), then the AVX2 kernel and the engine body for it. A file
// includes this after everything that must keep the baseline instruction set
// (the standard library, clsSerpent.h), so that no shared inline function is
// emitted with AVX2 instructions, and closes the region with
// Avx2CodeEnd.inl. The engine's kernel file and the tests' calls for this
// kernel both use it, so both are compiled under the same settings.

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
// clang-format off
#include "engine/Avx2Kernel.h"
#include "engine/EngineBody.inl"
// clang-format on
