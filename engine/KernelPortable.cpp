// The cipher compiled with the portable kernel: the literal cell-by-cell word
// unit, and the fallback on processors without a vector kernel.

#include "PortableKernel.h"
#include "clsSerpent.h"
// clang-format off
#include "EngineBody.inl"
// clang-format on

QUENMIRE_COMPILE_TESTED_OPERATIONS(PortableKernel)
constinit const clsSerpent::KernelTable clsSerpent::PortableTable =
    TableOf<PortableKernel>("portable");
