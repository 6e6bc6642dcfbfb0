// The cipher compiled with the GFNI kernel. Only the code between
// GfniCodeBegin.inl and GfniCodeEnd.inl may use GFNI and AVX-512, and the
// templates compiled there are instantiated for GfniKernel only. The engine
// uses this kernel only when the processor reports all it needs
// (ProcessorRunsGfniKernel).

#include <immintrin.h>

#include "engine/clsSerpent.h"

// clang-format off
#include "engine/GfniCodeBegin.inl"
#include "engine/GfniCodeEnd.inl"
// clang-format on

// A constant: no code runs for it, whatever the processor.
constinit const clsSerpent::KernelTable clsSerpent::GfniTable = TableOf<GfniKernel>("gfni");
