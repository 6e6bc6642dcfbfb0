// The cipher compiled with the SSE2 kernel, which every x86-64 processor runs.

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "clsSerpent.h"

// clang-format off
#include "Sse2Kernel.h"
#include "WordUnit.inl"
#include "WordPairs.inl"
#include "SBoxNetworks.inl"
#include "LinearTransforms.inl"
#include "KeySchedule.inl"
#include "BlockCipher.inl"
#include "BlockPairCipher.inl"
#include "EngineInstantiation.inl"
// clang-format on

QUENMIRE_INSTANTIATE_ENGINE(Sse2Kernel)

const clsSerpent::KernelTable clsSerpent::Sse2Table = QUENMIRE_KERNEL_TABLE(Sse2Kernel, "sse2");
