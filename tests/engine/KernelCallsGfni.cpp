// The tests' kernel calls compiled for the GFNI kernel, in the same region
// as the kernel's own file (GfniCodeBegin.inl): everything included before
// it keeps the baseline instruction set, and only code instantiated for
// GfniKernel is compiled with GFNI and AVX-512. The test runs these only
// when the processor runs the kernel.

#include <immintrin.h>

#include "engine/clsSerpent.h"
#include "tests/engine/KernelCalls.h"

// clang-format off
#include "engine/GfniCodeBegin.inl"
#include "tests/engine/KernelCalls.inl"
// clang-format on

template struct clsSerpentTestAccess::Direct<KernelCalls::Tag<GfniKernel>>;
#include "engine/GfniCodeEnd.inl"
