#pragma once
// The row rules of the AVX2 kernel, with the column gathered back into a
// word by one GFNI instruction: the eight cells of a 64-bit lane, each 0 or
// 1, are read as the rows of an 8 x 8 bit matrix, and that matrix applied to
// the byte 1 yields the byte of the lane, most significant bit from the
// first row, in every byte of the lane. Include only in a translation unit
// compiled for GFNI with AVX-512VL (KernelGfni.cpp).

#include <immintrin.h>

#include "Avx2Kernel.h"

struct GfniKernel : Avx2Kernel {
  // Two side by side measured faster than four here (fewer registers spilled).
  static constexpr int SideBySide = 2;
  [[gnu::always_inline]] static Word Collect(__m256i Cells) {
    return {_mm256_gf2p8affine_epi64_epi8(_mm256_set1_epi8(1), Cells, 0)};
  }
  [[gnu::always_inline]] static void Gather(const Column& C, Word& W) { W = Collect(Load(C)); }
  [[gnu::always_inline]] static void Gather(const Column& C, Word32& W) {
    W = Compact(Collect(Load(C)));
  }
};
