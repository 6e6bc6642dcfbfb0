// The cipher compiled with the portable kernel: the literal cell-by-cell word
// unit, and the fallback on processors without a vector kernel.

#include "engine/PortableKernel.h"
#include "engine/clsSerpent.h"
// clang-format off
#include "engine/EngineBody.inl"
// clang-format on

constinit const clsSerpent::KernelTable clsSerpent::PortableTable =
    TableOf<PortableKernel>("portable");
