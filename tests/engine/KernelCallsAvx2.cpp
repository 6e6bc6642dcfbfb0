// The tests' kernel calls compiled for the AVX2 kernel, in the same AVX2
// region as the kernel's own file (Avx2CodeBegin.inl): everything included
// before it keeps the baseline instruction set, and only code instantiated
// for Avx2Kernel is compiled with AVX2. The test runs these only when the
// processor reports AVX2.

#include <immintrin.h>

#include "KernelCalls.h"
#include "clsSerpent.h"

// clang-format off
#include "Avx2CodeBegin.inl"
#include "KernelCalls.inl"
// clang-format on

template struct clsSerpentTestAccess::Direct<KernelCalls::Tag<Avx2Kernel>>;
#include "Avx2CodeEnd.inl"
