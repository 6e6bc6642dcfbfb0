#pragma once
// The row rules with SSE2, the baseline of every x86-64 processor: a column
// is two 128-bit registers (rows 0 to 15 and 16 to 31).

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "engine/RowsByCount.h"
#include "engine/Word32.h"

struct Sse2Kernel {
  static constexpr bool TransfersBytewise = false;
  using Column = std::uint8_t[32];
  // How many blocks run side by side.
  static constexpr int SideBySide = 4;
  // Words travel between operations as stored words, and the row rules
  // work on the columns in memory.
  using Word = Word32;
  static constexpr bool CellsInRegisters = false;

  struct Halves {
    __m128i High;  // rows 0 to 15: bytes 0 and 1 of the word
    __m128i Low;   // rows 16 to 31: bytes 2 and 3
  };

  [[gnu::always_inline]] static Halves Load(const Column& C) {
    return {_mm_load_si128(reinterpret_cast<const __m128i*>(C)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(C + 16))};
  }
  [[gnu::always_inline]] static void Store(Column& C, Halves Cells) {
    _mm_store_si128(reinterpret_cast<__m128i*>(C), Cells.High);
    _mm_store_si128(reinterpret_cast<__m128i*>(C + 16), Cells.Low);
  }

  // Row 8k + j receives bit 7 - j of byte k: unpacking a register with itself
  // three times gives every byte eight copies, each row keeps its own bit,
  // and a set bit becomes the cell 1.
  [[gnu::always_inline]] static void Spread(const Word32& W, Column& C) {
    std::int32_t Four;
    std::memcpy(&Four, W.Bytes, 4);
    const __m128i Bytes = _mm_cvtsi32_si128(Four);
    const __m128i Pairs = _mm_unpacklo_epi8(Bytes, Bytes);
    const __m128i Quads = _mm_unpacklo_epi16(Pairs, Pairs);
    const __m128i RowBit = _mm_set1_epi64x(0x0102040810204080);
    const __m128i One = _mm_set1_epi8(1);
    const auto Cells = [&](__m128i Copies) {
      return _mm_min_epu8(_mm_and_si128(Copies, RowBit), One);
    };
    Store(C, {Cells(_mm_unpacklo_epi32(Quads, Quads)), Cells(_mm_unpackhi_epi32(Quads, Quads))});
  }

  // Byte k is gathered from rows 8k to 8k + 7, row 8k most significant: each
  // cell 1 becomes its row's bit value, and the eight values of each byte
  // are summed (their bits are distinct, so the sum is the byte).
  [[gnu::always_inline]] static void Gather(const Column& C, Word32& W) {
    const Halves Cells = Load(C);
    const __m128i RowBit = _mm_set1_epi64x(0x0102040810204080);
    const __m128i Zero = _mm_setzero_si128();
    const auto Sums = [&](__m128i Half) {
      return _mm_sad_epu8(_mm_and_si128(_mm_sub_epi8(Zero, Half), RowBit), Zero);
    };
    // Byte 0 in bits 0-7, byte 1 in bits 64-71; bytes 2 and 3 likewise.
    const __m128i Spaced = _mm_or_si128(Sums(Cells.High), _mm_slli_si128(Sums(Cells.Low), 2));
    const __m128i Packed = _mm_or_si128(Spaced, _mm_srli_si128(Spaced, 7));
    const std::int32_t Four = _mm_cvtsi128_si32(Packed);
    std::memcpy(W.Bytes, &Four, 4);
  }

  // a * b on cells 0 and 1.
  [[gnu::always_inline]] static void And(const Column& A, const Column& B, Column& R) {
    const Halves a = Load(A), b = Load(B);
    Store(R, {_mm_and_si128(a.High, b.High), _mm_and_si128(a.Low, b.Low)});
  }
  // (a + b + 1) div 2: the rounded byte average.
  [[gnu::always_inline]] static void Or(const Column& A, const Column& B, Column& R) {
    const Halves a = Load(A), b = Load(B);
    Store(R, {_mm_avg_epu8(a.High, b.High), _mm_avg_epu8(a.Low, b.Low)});
  }
  // (a + b) mod 2 on cells 0 and 1.
  [[gnu::always_inline]] static void Xor(const Column& A, const Column& B, Column& R) {
    const Halves a = Load(A), b = Load(B);
    Store(R, {_mm_xor_si128(a.High, b.High), _mm_xor_si128(a.Low, b.Low)});
  }
  // 1 - a.
  [[gnu::always_inline]] static void Not(Column& A) {
    const Halves a = Load(A);
    const __m128i One = _mm_set1_epi8(1);
    Store(A, {_mm_sub_epi8(One, a.High), _mm_sub_epi8(One, a.Low)});
  }

  // R[r] = A[r + n], the last n rows 0.
  [[gnu::always_inline]] static void ShiftRowsUp(const Column& A, Column& R, int n) {
    Store(R, RowsByCount<Sse2Kernel, true>(Load(A), n));
  }
  // R[r] = A[r - n], the first n rows 0.
  [[gnu::always_inline]] static void ShiftRowsDown(const Column& A, Column& R, int n) {
    Store(R, RowsByCount<Sse2Kernel, false>(Load(A), n));
  }

  // The row moves by a constant count, for RowsByCount.
  [[gnu::always_inline]] static Halves NoRows() {
    return {_mm_setzero_si128(), _mm_setzero_si128()};
  }
  template <int N>
  [[gnu::always_inline]] static Halves RowsUp(Halves C) {
    if constexpr (N < 16) {
      return {_mm_or_si128(_mm_srli_si128(C.High, N), _mm_slli_si128(C.Low, 16 - N)),
              _mm_srli_si128(C.Low, N)};
    } else {
      return {_mm_srli_si128(C.Low, N - 16), _mm_setzero_si128()};
    }
  }
  template <int N>
  [[gnu::always_inline]] static Halves RowsDown(Halves C) {
    if constexpr (N < 16) {
      return {_mm_slli_si128(C.High, N),
              _mm_or_si128(_mm_slli_si128(C.Low, N), _mm_srli_si128(C.High, 16 - N))};
    } else {
      return {_mm_setzero_si128(), _mm_slli_si128(C.High, N - 16)};
    }
  }
};
