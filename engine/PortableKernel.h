#pragma once
// The row rules of the bit matrix in plain C++, one cell at a time, exactly
// as the word unit defines them. Bytes enter and leave the matrix through
// ByteBits one bit at a time (clsSerpent::UnpackByte, clsSerpent::PackByte).

#include <cstdint>

#include "engine/Word32.h"

struct PortableKernel {
  static constexpr bool TransfersBytewise = true;
  using Column = std::uint8_t[32];
  // How many blocks run side by side.
  static constexpr int SideBySide = 4;
  // Words travel between operations as stored words, and the row rules
  // work on the columns in memory.
  using Word = Word32;
  static constexpr bool CellsInRegisters = false;

  static void And(const Column& A, const Column& B, Column& R) {
    for (int r = 0; r < 32; ++r) R[r] = static_cast<std::uint8_t>(A[r] * B[r]);
  }
  static void Or(const Column& A, const Column& B, Column& R) {
    for (int r = 0; r < 32; ++r) R[r] = static_cast<std::uint8_t>((A[r] + B[r] + 1) / 2);
  }
  static void Xor(const Column& A, const Column& B, Column& R) {
    for (int r = 0; r < 32; ++r) R[r] = static_cast<std::uint8_t>((A[r] + B[r]) % 2);
  }
  static void Not(Column& A) {
    for (int r = 0; r < 32; ++r) A[r] = A[r] == 0 ? 1 : 0;
  }
  // R[r] = A[r + n], the last n rows 0 (a left shift of the word), 1 <= n <= 31.
  static void ShiftRowsUp(const Column& A, Column& R, int n) {
    for (int r = 0; r <= 31 - n; ++r) R[r] = A[r + n];
    for (int r = 32 - n; r <= 31; ++r) R[r] = 0;
  }
  // R[r] = A[r - n], the first n rows 0 (a right shift of the word), 1 <= n <= 31.
  static void ShiftRowsDown(const Column& A, Column& R, int n) {
    for (int r = 0; r <= n - 1; ++r) R[r] = 0;
    for (int r = n; r <= 31; ++r) R[r] = A[r - n];
  }
};
