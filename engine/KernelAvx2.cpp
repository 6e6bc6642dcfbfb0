// The cipher compiled with the AVX2 kernel. Only the code between the target
// pragmas (GCC's target pragma, or Clang's attribute pragma that gives every
// function defined there the target attribute) may use AVX2: everything
// included before them (the standard library, clsSerpent.h) keeps the
// baseline instruction set, so no shared inline function is ever emitted with
// AVX2 instructions, and the templates compiled here are instantiated for
// Avx2Kernel only. The engine uses this kernel only when the processor
// reports AVX2.

#include <immintrin.h>

#include "clsSerpent.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
// clang-format off
#include "Avx2Kernel.h"
#include "EngineBody.inl"
// clang-format on

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// A constant: no code runs for it, whatever the processor.
constinit const clsSerpent::KernelTable clsSerpent::Avx2Table = TableOf<Avx2Kernel>("avx2");
