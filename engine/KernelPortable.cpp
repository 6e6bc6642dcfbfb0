// The cipher compiled with the portable kernel: the literal cell-by-cell word
// unit, and the fallback on processors without a vector kernel.

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "PortableKernel.h"
#include "clsSerpent.h"

// clang-format off
#include "WordUnit.inl"
#include "WordPairs.inl"
#include "SBoxNetworks.inl"
#include "LinearTransforms.inl"
#include "KeySchedule.inl"
#include "BlockCipher.inl"
#include "BlockPairCipher.inl"
#include "EngineInstantiation.inl"
// clang-format on

QUENMIRE_INSTANTIATE_ENGINE(PortableKernel)

const clsSerpent::KernelTable clsSerpent::PortableTable =
    QUENMIRE_KERNEL_TABLE(PortableKernel, "portable");
