// The tests' kernel calls compiled for the portable kernel.

#include "engine/PortableKernel.h"
#include "engine/clsSerpent.h"
#include "tests/engine/KernelCalls.h"
// clang-format off
#include "engine/EngineBody.inl"
#include "tests/engine/KernelCalls.inl"
// clang-format on

template struct clsSerpentTestAccess::Direct<KernelCalls::Tag<PortableKernel>>;
