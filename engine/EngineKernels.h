#pragma once

// The column kernels that carry out the row rules of the bit matrix. Every
// kernel computes exactly the same cells; they differ only in how many cells
// one machine instruction handles.
//   PortableKernel: plain C++, one cell at a time; bytes travel through
//                   ByteBits one bit at a time. Runs anywhere.
//   Sse2Kernel:     16 cells per instruction; baseline x86-64.
//   Avx2Kernel:     a whole 32-cell column per instruction; words travel
//                   between operations in vector registers.
//   GfniKernel:     the AVX2 kernel with a column gathered back into a word
//                   by one GFNI instruction, and two blocks side by side
//                   in one 512-bit register; needs GFNI and AVX-512 (F, VL,
//                   BW, VBMI).
// clsSerpent picks the fastest one the processor supports when it is created.
struct PortableKernel;

#if defined(__x86_64__) && defined(__GNUC__)
#define QUENMIRE_X86_KERNELS 1
struct Sse2Kernel;
struct Avx2Kernel;
struct GfniKernel;
// Whether this processor runs the GFNI kernel.
inline bool ProcessorRunsGfniKernel() {
  return __builtin_cpu_supports("gfni") && __builtin_cpu_supports("avx2") &&
         __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
}
#else
#define QUENMIRE_X86_KERNELS 0
#endif
