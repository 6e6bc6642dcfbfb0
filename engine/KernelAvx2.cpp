// The cipher compiled with the AVX2 kernel. Only the code between the target
// pragmas (GCC's target pragma, or Clang's attribute pragma that gives every
// function defined there the target attribute) may use AVX2: everything included before them (the
// standard library, clsSerpent.h) keeps the baseline instruction set, so no shared inline function
// is ever emitted with AVX2 instructions, and the templates compiled here are instantiated for
// Avx2Kernel only. The engine uses this kernel only when the processor reports AVX2.

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "clsSerpent.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
// clang-format off
#include "Avx2Kernel.h"
#include "WordUnit.inl"
#include "WordPairs.inl"
#include "SBoxNetworks.inl"
#include "LinearTransforms.inl"
#include "KeySchedule.inl"
#include "BlockCipher.inl"
#include "BlockPairCipher.inl"
#include "EngineInstantiation.inl"
// clang-format on

QUENMIRE_INSTANTIATE_ENGINE(Avx2Kernel)
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const clsSerpent::KernelTable clsSerpent::Avx2Table = QUENMIRE_KERNEL_TABLE(Avx2Kernel, "avx2");
