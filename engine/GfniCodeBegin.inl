// Opens the code compiled for the GFNI kernel (GFNI, AVX2, AVX-512VL, BW
// and VBMI), as Avx2CodeBegin.inl does for the AVX2 kernel: the target
// pragmas, then the kernel and the engine body for it. Close the region
// with GfniCodeEnd.inl. The engine's kernel file and the tests' calls for
// this kernel both use it, so both are compiled under the same settings.

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,gfni,avx512f,avx512vl,avx512bw,avx512vbmi"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,gfni,avx512f,avx512vl,avx512bw,avx512vbmi")
#endif
// clang-format off
#include "engine/GfniKernel.h"
#include "engine/EngineBody.inl"
// clang-format on
