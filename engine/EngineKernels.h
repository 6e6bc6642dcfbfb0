#pragma once

// The column kernels that carry out the row rules of the bit matrix. Every
// kernel computes exactly the same cells; they differ only in how many cells
// one machine instruction handles.
//   PortableKernel: plain C++, one cell at a time; bytes travel through
//                   ByteBits one bit at a time. Runs anywhere.
//   Sse2Kernel:     16 cells per instruction; baseline x86-64.
//   Avx2Kernel:     a whole 32-cell column per instruction.
// clsSerpent picks the fastest one the processor supports when it is created.
struct PortableKernel;

#if defined(__x86_64__) && defined(__GNUC__)
#define QUENMIRE_X86_KERNELS 1
struct Sse2Kernel;
struct Avx2Kernel;
#else
#define QUENMIRE_X86_KERNELS 0
#endif
