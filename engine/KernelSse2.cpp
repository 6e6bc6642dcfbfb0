// The cipher compiled with the SSE2 kernel, which every x86-64 processor runs.

#include "engine/Sse2Kernel.h"
#include "engine/clsSerpent.h"
// clang-format off
#include "engine/EngineBody.inl"
// clang-format on

constinit const clsSerpent::KernelTable clsSerpent::Sse2Table = TableOf<Sse2Kernel>("sse2");
