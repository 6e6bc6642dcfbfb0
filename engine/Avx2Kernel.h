#pragma once
// The row rules with AVX2: one 32-cell column is one 256-bit register, so a
// row rule over all 32 rows is one instruction. Include only in a
// translation unit compiled for AVX2 (KernelAvx2.cpp).

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "engine/RowsByCount.h"
#include "engine/Word32.h"

struct Avx2Kernel {
  static constexpr bool TransfersBytewise = false;
  using Column = std::uint8_t[32];
  // How many blocks run side by side.
  static constexpr int SideBySide = 4;

  [[gnu::always_inline]] static __m256i Load(const Column& C) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(C));
  }
  [[gnu::always_inline]] static void Store(Column& C, __m256i Cells) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(C), Cells);
  }

  // A word between two operations, in a register: byte k of the word in all
  // eight bytes of 64-bit lane k. Unpacking it into a column and gathering a
  // column back into it are then a few instructions each, with no trip
  // through a general register or memory.
  struct Word {
    __m256i Copies;
  };
  // The operations of the rounds hold a word's cells in a register between
  // the row rule and the gathering (clsSerpent::ColumnIn and WordOut).
  static constexpr bool CellsInRegisters = true;
  [[gnu::always_inline]] static void Keep(Column& C, __m256i Cells) { Store(C, Cells); }

  // The stored word in the hand-off form, and back.
  [[gnu::always_inline]] static Word Expand(const Word32& W) {
    std::int32_t Four;
    std::memcpy(&Four, W.Bytes, 4);
    return {_mm256_shuffle_epi8(_mm256_set1_epi32(Four),
                                _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                                 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3))};
  }
  [[gnu::always_inline]] static Word32 Compact(Word W) {
    const __m128i Low = _mm_shuffle_epi8(
        _mm256_castsi256_si128(W.Copies),
        _mm_setr_epi8(0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m128i High = _mm_shuffle_epi8(
        _mm256_extracti128_si256(W.Copies, 1),
        _mm_setr_epi8(-1, -1, 0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const std::int32_t Four = _mm_cvtsi128_si32(_mm_or_si128(Low, High));
    Word32 Result;
    std::memcpy(Result.Bytes, &Four, 4);
    return Result;
  }

  // Row 8k + j receives bit 7 - j of byte k: each row of the copies keeps
  // its own bit, and a set bit becomes the cell 1.
  [[gnu::always_inline]] static __m256i Cells(Word W) {
    const __m256i RowBit = _mm256_set1_epi64x(0x0102040810204080);
    return _mm256_min_epu8(_mm256_and_si256(W.Copies, RowBit), _mm256_set1_epi8(1));
  }
  [[gnu::always_inline]] static void Spread(Word W, Column& C) { Store(C, Cells(W)); }
  [[gnu::always_inline]] static void Spread(const Word32& W, Column& C) { Spread(Expand(W), C); }

  // Byte k is gathered from rows 8k to 8k + 7, row 8k most significant: each
  // cell 1 becomes its row's bit value, the eight values of each lane are
  // summed (their bits are distinct, so the sum is the byte), and the sum is
  // copied to the lane's eight bytes.
  [[gnu::always_inline]] static Word Collect(__m256i Cells) {
    const __m256i RowBit = _mm256_set1_epi64x(0x0102040810204080);
    const __m256i Zero = _mm256_setzero_si256();
    const __m256i Sums =
        _mm256_sad_epu8(_mm256_and_si256(_mm256_sub_epi8(Zero, Cells), RowBit), Zero);
    return {_mm256_shuffle_epi8(Sums,
                                _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8,  //
                                                 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8))};
  }
  [[gnu::always_inline]] static void Gather(const Column& C, Word& W) { W = Collect(Load(C)); }
  [[gnu::always_inline]] static void Gather(const Column& C, Word32& W) {
    W = Compact(Collect(Load(C)));
  }

  // The row rules on cells in registers.
  [[gnu::always_inline]] static __m256i And(__m256i A, __m256i B) { return _mm256_and_si256(A, B); }
  [[gnu::always_inline]] static __m256i Or(__m256i A, __m256i B) { return _mm256_avg_epu8(A, B); }
  [[gnu::always_inline]] static __m256i Xor(__m256i A, __m256i B) { return _mm256_xor_si256(A, B); }
  [[gnu::always_inline]] static __m256i Not(__m256i A) {
    return _mm256_xor_si256(A, _mm256_set1_epi8(1));
  }

  // The same rules on the columns in memory.
  // a * b on cells 0 and 1.
  [[gnu::always_inline]] static void And(const Column& A, const Column& B, Column& R) {
    Store(R, _mm256_and_si256(Load(A), Load(B)));
  }
  // (a + b + 1) div 2: the rounded byte average.
  [[gnu::always_inline]] static void Or(const Column& A, const Column& B, Column& R) {
    Store(R, _mm256_avg_epu8(Load(A), Load(B)));
  }
  // (a + b) mod 2 on cells 0 and 1.
  [[gnu::always_inline]] static void Xor(const Column& A, const Column& B, Column& R) {
    Store(R, _mm256_xor_si256(Load(A), Load(B)));
  }
  // 1 - a, as a flip of the low bit of cells 0 and 1.
  [[gnu::always_inline]] static void Not(Column& A) {
    Store(A, _mm256_xor_si256(Load(A), _mm256_set1_epi8(1)));
  }

  // R[r] = A[r + n], the last n rows 0.
  [[gnu::always_inline]] static void ShiftRowsUp(const Column& A, Column& R, int n) {
    Store(R, RowsByCount<Avx2Kernel, true>(Load(A), n));
  }
  // R[r] = A[r - n], the first n rows 0.
  [[gnu::always_inline]] static void ShiftRowsDown(const Column& A, Column& R, int n) {
    Store(R, RowsByCount<Avx2Kernel, false>(Load(A), n));
  }

  // The row moves by a constant count, for RowsByCount (which gives zero
  // cells for a count of 32).
  template <int N>
  [[gnu::always_inline]] static __m256i RowsUp(__m256i Cells) {
    const __m256i HighThenZero = _mm256_permute2x128_si256(Cells, Cells, 0x81);
    if constexpr (N < 16) {
      return _mm256_alignr_epi8(HighThenZero, Cells, N);
    } else {
      return _mm256_srli_si256(HighThenZero, N - 16);
    }
  }
  template <int N>
  [[gnu::always_inline]] static __m256i RowsDown(__m256i Cells) {
    const __m256i ZeroThenLow = _mm256_permute2x128_si256(Cells, Cells, 0x08);
    if constexpr (N < 16) {
      return _mm256_alignr_epi8(Cells, ZeroThenLow, 16 - N);
    } else {
      return _mm256_slli_si256(ZeroThenLow, N - 16);
    }
  }
};
