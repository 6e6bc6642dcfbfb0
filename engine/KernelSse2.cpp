// The cipher compiled with the SSE2 kernel, which every x86-64 processor runs.

#include "Sse2Kernel.h"
#include "clsSerpent.h"
// clang-format off
#include "EngineBody.inl"
// clang-format on

constinit const clsSerpent::KernelTable clsSerpent::Sse2Table = TableOf<Sse2Kernel>("sse2");
