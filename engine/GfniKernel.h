#pragma once
// The row rules of the AVX2 kernel, with the column gathered back into a
// word by one GFNI instruction: the eight cells of a 64-bit lane, each 0 or
// 1, are read as the rows of an 8 x 8 bit matrix, and that matrix applied to
// the byte 1 yields the byte of the lane, most significant bit from the
// first row, in every byte of the lane. Blocks side by side go two to a
// 512-bit register. Include only in a translation unit compiled for GFNI
// with AVX-512 (KernelGfni.cpp).

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "engine/Avx2Kernel.h"

struct GfniKernel : Avx2Kernel {
  // Four blocks side by side, two to a 512-bit register. Measured with
  // EncryptString of 1 MiB on the Intel Xeon (processor time): 14.1 MB/s;
  // two blocks in 256-bit registers 9.2 MB/s, four 8.8 MB/s (registers
  // spilled).
  static constexpr int SideBySide = 4;

  // The words of two blocks in one register: the first block's word in
  // lanes 0 to 3, the second block's in lanes 4 to 7, each in the hand-off
  // form of Word. Its cells are two columns; the matrix keeps the second
  // block's, as it keeps the last lane's.
  struct Pair {
    __m512i Copies;
  };
  [[gnu::always_inline]] static Pair Twice(Word W) {
    return {_mm512_maskz_broadcast_i64x4(0xFF, W.Copies)};
  }
  // Joining and splitting go through memory: they run only where blocks
  // enter and leave, and GCC 12's intrinsics for the halves of a 512-bit
  // register trip its uninitialised-value warning.
  [[gnu::always_inline]] static Pair Join(Word First, Word Second) {
    alignas(64) std::uint8_t Bytes[64];
    _mm256_store_si256(reinterpret_cast<__m256i*>(Bytes), First.Copies);
    _mm256_store_si256(reinterpret_cast<__m256i*>(Bytes + 32), Second.Copies);
    return {_mm512_load_si512(Bytes)};
  }
  [[gnu::always_inline]] static Word Half(Pair P, int Which) {
    alignas(64) std::uint8_t Bytes[64];
    _mm512_store_si512(Bytes, P.Copies);
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(Bytes + std::ptrdiff_t{32} * Which))};
  }
  [[gnu::always_inline]] static Word First(Pair P) { return Half(P, 0); }
  [[gnu::always_inline]] static Word Second(Pair P) { return Half(P, 1); }

  using Avx2Kernel::And;
  using Avx2Kernel::Cells;
  using Avx2Kernel::Keep;
  using Avx2Kernel::Not;
  using Avx2Kernel::Or;
  using Avx2Kernel::RowsDown;
  using Avx2Kernel::RowsUp;
  using Avx2Kernel::Xor;

  [[gnu::always_inline]] static Word Collect(__m256i Cells) {
    return {_mm256_gf2p8affine_epi64_epi8(_mm256_set1_epi8(1), Cells, 0)};
  }
  [[gnu::always_inline]] static void Gather(const Column& C, Word& W) { W = Collect(Load(C)); }
  [[gnu::always_inline]] static void Gather(const Column& C, Word32& W) {
    W = Compact(Collect(Load(C)));
  }

  // The same steps on two blocks.
  [[gnu::always_inline]] static __m512i Cells(Pair P) {
    const __m512i RowBit = _mm512_set1_epi64(0x0102040810204080);
    return _mm512_min_epu8(_mm512_and_si512(P.Copies, RowBit), _mm512_set1_epi8(1));
  }
  [[gnu::always_inline]] static void Keep(Column& C, __m512i Cells) {
    Store(C, _mm512_maskz_extracti64x4_epi64(0xF, Cells, 1));
  }
  [[gnu::always_inline]] static Pair Collect(__m512i Cells) {
    return {_mm512_gf2p8affine_epi64_epi8(_mm512_set1_epi8(1), Cells, 0)};
  }
  [[gnu::always_inline]] static __m512i And(__m512i A, __m512i B) { return _mm512_and_si512(A, B); }
  [[gnu::always_inline]] static __m512i Or(__m512i A, __m512i B) { return _mm512_avg_epu8(A, B); }
  [[gnu::always_inline]] static __m512i Xor(__m512i A, __m512i B) { return _mm512_xor_si512(A, B); }
  [[gnu::always_inline]] static __m512i Not(__m512i A) {
    return _mm512_xor_si512(A, _mm512_set1_epi8(1));
  }

  // Rows move within each block's column: one byte permutation with the
  // emptied rows zeroed.
  template <int N, bool Up>
  [[gnu::always_inline]] static __m512i MoveRows(__m512i Cells) {
    static constexpr auto Sources = [] {
      std::array<std::uint8_t, 64> From{};
      for (int i = 0; i < 64; ++i) {
        const int Row = i % 32 + (Up ? N : -N);
        From[i] = static_cast<std::uint8_t>(Row >= 0 && Row < 32 ? i - i % 32 + Row : 0);
      }
      return From;
    }();
    static constexpr std::uint64_t Kept = [] {
      std::uint64_t Bits = 0;
      for (int i = 0; i < 64; ++i) {
        const int Row = i % 32 + (Up ? N : -N);
        if (Row >= 0 && Row < 32) Bits |= std::uint64_t{1} << i;
      }
      return Bits;
    }();
    return _mm512_maskz_permutexvar_epi8(Kept, _mm512_loadu_si512(Sources.data()), Cells);
  }
  template <int N>
  [[gnu::always_inline]] static __m512i RowsUp(__m512i Cells) {
    return MoveRows<N, true>(Cells);
  }
  template <int N>
  [[gnu::always_inline]] static __m512i RowsDown(__m512i Cells) {
    return MoveRows<N, false>(Cells);
  }
};
