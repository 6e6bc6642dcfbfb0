// The tests' kernel calls compiled for the AVX2 kernel, in the same AVX2
// region as the kernel's own file (Avx2CodeBegin.inl): everything included
// before it keeps the baseline instruction set, and only code instantiated
// for Avx2Kernel is compiled with AVX2. The test runs these only when the
// processor reports AVX2.

#include <immintrin.h>

#include "engine/clsSerpent.h"
#include "tests/engine/KernelCalls.h"

// clang-format off
#include "engine/Avx2CodeBegin.inl"
#include "tests/engine/KernelCalls.inl"
// clang-format on

template struct clsSerpentTestAccess::Direct<KernelCalls::Tag<Avx2Kernel>>;
#include "engine/Avx2CodeEnd.inl"
