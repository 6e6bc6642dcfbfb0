// The cipher compiled with the AVX2 kernel. Only the code between
// Avx2CodeBegin.inl and Avx2CodeEnd.inl may use AVX2, and the templates
// compiled there are instantiated for Avx2Kernel only. The engine uses this
// kernel only when the processor reports AVX2.

#include <immintrin.h>

#include "engine/clsSerpent.h"

// clang-format off
#include "engine/Avx2CodeBegin.inl"
#include "engine/Avx2CodeEnd.inl"
// clang-format on

// A constant: no code runs for it, whatever the processor.
constinit const clsSerpent::KernelTable clsSerpent::Avx2Table = TableOf<Avx2Kernel>("avx2");
