// The tests' kernel calls compiled for the SSE2 kernel.

#include "Sse2Kernel.h"
#include "KernelCalls.h"
#include "clsSerpent.h"
// clang-format off
#include "EngineBody.inl"
#include "KernelCalls.inl"
// clang-format on

template struct clsSerpentTestAccess::Direct<KernelCalls::Tag<Sse2Kernel>>;
