#pragma once
// Moving the rows of a column by n takes a constant count in the vector
// kernels' byte shifts: RowsByCount picks the constant N = n (1 to 31) and
// calls the kernel's RowsUp<N> (towards row 0, a left shift of the word) or
// RowsDown<N>. With a constant n the choice folds away.

template <class K, bool Up, int N = 1, class Cells>
[[gnu::always_inline]] inline Cells RowsByCount(Cells Rows, int n) {
  if constexpr (N == 32) {
    return Cells{};
  } else if (n != N) {
    return RowsByCount<K, Up, N + 1>(Rows, n);
  } else if constexpr (Up) {
    return K::template RowsUp<N>(Rows);
  } else {
    return K::template RowsDown<N>(Rows);
  }
}
