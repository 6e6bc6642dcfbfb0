// The tests' kernel calls compiled for the AVX2 kernel, under the same
// target pragmas as the kernel's own file: everything included before them
// keeps the baseline instruction set, and only code instantiated for
// Avx2Kernel is compiled with AVX2. The test runs these only when the
// processor reports AVX2.

#include <immintrin.h>

#include "KernelCalls.h"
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
#include "KernelCalls.inl"
// clang-format on

template struct clsSerpentTestAccess::Direct<KernelCalls::Tag<Avx2Kernel>>;
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
