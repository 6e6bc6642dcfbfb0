// The tests' kernel calls compiled for the portable kernel.

#include "PortableKernel.h"
#include "KernelCalls.h"
#include "clsSerpent.h"
// clang-format off
#include "EngineBody.inl"
#include "KernelCalls.inl"
// clang-format on

template struct clsSerpentTestAccess::Direct<KernelCalls::Tag<PortableKernel>>;
