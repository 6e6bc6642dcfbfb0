// Word operations of clsSerpent for the column kernel K. Each operation loads
// its operands into the bit matrix, applies its row rule to all 32 rows and
// gathers the result from the matrix; none computes a word result natively.
//
// The operations that the rounds use take W = Word32 or the kernel's hand-off
// form (K::Word, or K::Pair for two blocks) for one word, or WordLanes<N, E>
// for N independent words side by side: EachLane then does the operation
// for lane 0, then for lane 1, and so on, each through the matrix exactly as
// a single word, so the processor finds N independent chains of matrix work.
// The matrix holds what the last lane's operation leaves. Between two
// operations a word stays in the hand-off form (for the vector kernels a
// vector register); it is stored as a Word32 only where it is kept: the
// round keys, the blocks, the words the methods return.

// Op on P, lane by lane.
template <class E, class F>
QUENMIRE_HOT E clsSerpent::EachLane(const E& P, F&& Op) {
  return Op(P);
}
template <int N, class E, class F>
QUENMIRE_HOT clsSerpent::WordLanes<N, E> clsSerpent::EachLane(const WordLanes<N, E>& P, F&& Op) {
  WordLanes<N, E> Result;
  for (int i = 0; i < N; ++i) Result.Lane[i] = Op(P.Lane[i]);
  return Result;
}
template <class E, class F>
QUENMIRE_HOT E clsSerpent::EachLane(const E& P, const E& Q, F&& Op) {
  return Op(P, Q);
}
template <int N, class E, class F>
QUENMIRE_HOT clsSerpent::WordLanes<N, E> clsSerpent::EachLane(const WordLanes<N, E>& P,
                                                              const WordLanes<N, E>& Q, F&& Op) {
  WordLanes<N, E> Result;
  for (int i = 0; i < N; ++i) Result.Lane[i] = Op(P.Lane[i], Q.Lane[i]);
  return Result;
}

// The stored word P in the form W (in every lane: a round key word or a mask
// for all blocks).
template <class K, class W>
QUENMIRE_HOT W clsSerpent::Broadcast(const Word32& P) {
  if constexpr (std::is_same_v<W, Word32>) {
    return P;
  } else if constexpr (IsLanes<W>::value) {
    W Result;
    for (auto& Lane : Result.Lane) Lane = Broadcast<K, std::decay_t<decltype(Lane)>>(P);
    return Result;
  } else if constexpr (std::is_same_v<W, typename K::Word>) {
    return K::Expand(P);
  } else {
    return K::Twice(K::Expand(P));
  }
}

// Column c receives W: rows 8k to 8k + 7 hold byte k, most significant bit
// first. Afterwards ByteBits holds the bits of byte 3, the last byte spread.
template <class K, class E>
QUENMIRE_HOT void clsSerpent::UnpackWord(const E& W, std::int16_t c) {
  if constexpr (K::TransfersBytewise) {
    for (std::int16_t k = 0; k <= 3; ++k) UnpackByte(W.Bytes[k], k, c);
  } else {
    K::Spread(W, BitMatrix[c]);
    std::memcpy(ByteBits, &BitMatrix[c][24], 8);
  }
}

// The word in column c is stored in Destination. Afterwards ByteBits holds
// the bits of byte 3, the last byte gathered.
template <class K, class E>
QUENMIRE_HOT void clsSerpent::PackWord(E& Destination, std::int16_t c) {
  if constexpr (K::TransfersBytewise) {
    for (std::int16_t k = 0; k <= 3; ++k) PackByte(Destination.Bytes[k], k, c);
  } else {
    std::memcpy(ByteBits, &BitMatrix[c][24], 8);
    K::Gather(BitMatrix[c], Destination);
  }
}

// The vector kernels keep a word's cells in a register from unpacking to
// gathering (K::CellsInRegisters): ColumnIn spreads the word, keeps the
// cells in column c and the bits of its byte 3 in ByteBits, and returns the
// cells; WordOut keeps the result's cells in column c and the bits of its
// byte 3 in ByteBits, settles the members and gathers the word. A Word32
// enters and leaves through the kernel's hand-off form. With two blocks in
// one register the columns keep the second block's cells, as they keep the
// last lane's.
template <class K, class E>
QUENMIRE_HOT auto clsSerpent::ColumnIn(const E& W, std::int16_t c) {
  const auto Cells = [&W]() QUENMIRE_LAMBDA_HOT {
    if constexpr (std::is_same_v<E, Word32>) {
      return K::Cells(K::Expand(W));
    } else {
      return K::Cells(W);
    }
  }();
  K::Keep(BitMatrix[c], Cells);
  std::memcpy(ByteBits, &BitMatrix[c][24], 8);
  return Cells;
}
template <class K, class E, class C>
QUENMIRE_HOT E clsSerpent::WordOut(const C& Cells, std::int16_t c) {
  K::Keep(BitMatrix[c], Cells);
  std::memcpy(ByteBits, &BitMatrix[c][24], 8);
  SettleMatrix();
  if constexpr (std::is_same_v<E, Word32>) {
    return K::Compact(K::Collect(Cells));
  } else {
    return K::Collect(Cells);
  }
}

// Column 0 = 1 - a, in place.
template <class K, class W>
QUENMIRE_HOT W clsSerpent::NotWord(const W& P) {
  return EachLane(P, [this](const auto& p) QUENMIRE_LAMBDA_HOT {
    using E = std::decay_t<decltype(p)>;
    if constexpr (K::CellsInRegisters) {
      return this->template WordOut<K, E>(K::Not(this->template ColumnIn<K>(p, 0)), 0);
    } else {
      E Result;
      UnpackWord<K>(p, 0);
      K::Not(BitMatrix[0]);
      PackWord<K>(Result, 0);
      SettleMatrix();
      return Result;
    }
  });
}

// Column 2 = a * b.
template <class K, class W>
QUENMIRE_HOT W clsSerpent::AndWord(const W& P, const W& Q) {
  return EachLane(P, Q, [this](const auto& p, const auto& q) QUENMIRE_LAMBDA_HOT {
    using E = std::decay_t<decltype(p)>;
    if constexpr (K::CellsInRegisters) {
      const auto a = this->template ColumnIn<K>(p, 0);
      const auto b = this->template ColumnIn<K>(q, 1);
      return this->template WordOut<K, E>(K::And(a, b), 2);
    } else {
      E Result;
      UnpackWord<K>(p, 0);
      UnpackWord<K>(q, 1);
      K::And(BitMatrix[0], BitMatrix[1], BitMatrix[2]);
      PackWord<K>(Result, 2);
      SettleMatrix();
      return Result;
    }
  });
}

// Column 2 = (a + b + 1) div 2.
template <class K, class W>
QUENMIRE_HOT W clsSerpent::OrWord(const W& P, const W& Q) {
  return EachLane(P, Q, [this](const auto& p, const auto& q) QUENMIRE_LAMBDA_HOT {
    using E = std::decay_t<decltype(p)>;
    if constexpr (K::CellsInRegisters) {
      const auto a = this->template ColumnIn<K>(p, 0);
      const auto b = this->template ColumnIn<K>(q, 1);
      return this->template WordOut<K, E>(K::Or(a, b), 2);
    } else {
      E Result;
      UnpackWord<K>(p, 0);
      UnpackWord<K>(q, 1);
      K::Or(BitMatrix[0], BitMatrix[1], BitMatrix[2]);
      PackWord<K>(Result, 2);
      SettleMatrix();
      return Result;
    }
  });
}

// Column 2 = (a + b) mod 2.
template <class K, class W>
QUENMIRE_HOT W clsSerpent::XorWord(const W& P, const W& Q) {
  return EachLane(P, Q, [this](const auto& p, const auto& q) QUENMIRE_LAMBDA_HOT {
    using E = std::decay_t<decltype(p)>;
    if constexpr (K::CellsInRegisters) {
      const auto a = this->template ColumnIn<K>(p, 0);
      const auto b = this->template ColumnIn<K>(q, 1);
      return this->template WordOut<K, E>(K::Xor(a, b), 2);
    } else {
      E Result;
      UnpackWord<K>(p, 0);
      UnpackWord<K>(q, 1);
      K::Xor(BitMatrix[0], BitMatrix[1], BitMatrix[2]);
      PackWord<K>(Result, 2);
      SettleMatrix();
      return Result;
    }
  });
}

// Towards the most significant end: row r of column 2 = row r + n of column
// 0, the n lowest rows 0. A count of 0 returns P; a count below 0 or above 31
// returns the zero word without combining any row.
template <class K, class W>
QUENMIRE_HOT W clsSerpent::ShiftLeftWord(const W& P, std::int16_t n) {
  return EachLane(P, [this, n](const auto& p) QUENMIRE_LAMBDA_HOT {
    using E = std::decay_t<decltype(p)>;
    if constexpr (K::CellsInRegisters) {
      const auto a = this->template ColumnIn<K>(p, 0);
      if (n == 0) return this->template WordOut<K, E>(a, 0);
      if (n < 0 || n >= 32) {
        SettleMatrix();
        Word32 Zero;
        WordFromByte(Zero, 0);
        return Broadcast<K, E>(Zero);
      }
      return this->template WordOut<K, E>(RowsByCount<K, true>(a, n), 2);
    } else {
      E Result;
      UnpackWord<K>(p, 0);
      if (n == 0) {
        PackWord<K>(Result, 0);
      } else if (n < 0 || n >= 32) {
        Word32 Zero;
        WordFromByte(Zero, 0);
        Result = Broadcast<K, E>(Zero);
      } else {
        K::ShiftRowsUp(BitMatrix[0], BitMatrix[2], n);
        PackWord<K>(Result, 2);
      }
      SettleMatrix();
      return Result;
    }
  });
}

// Towards the least significant end: row r of column 2 = row r - n of
// column 0, the n highest rows 0. Counts as in ShiftLeftWord.
template <class K, class W>
QUENMIRE_HOT W clsSerpent::ShiftRightWord(const W& P, std::int16_t n) {
  return EachLane(P, [this, n](const auto& p) QUENMIRE_LAMBDA_HOT {
    using E = std::decay_t<decltype(p)>;
    if constexpr (K::CellsInRegisters) {
      const auto a = this->template ColumnIn<K>(p, 0);
      if (n == 0) return this->template WordOut<K, E>(a, 0);
      if (n < 0 || n >= 32) {
        SettleMatrix();
        Word32 Zero;
        WordFromByte(Zero, 0);
        return Broadcast<K, E>(Zero);
      }
      return this->template WordOut<K, E>(RowsByCount<K, false>(a, n), 2);
    } else {
      E Result;
      UnpackWord<K>(p, 0);
      if (n == 0) {
        PackWord<K>(Result, 0);
      } else if (n < 0 || n >= 32) {
        Word32 Zero;
        WordFromByte(Zero, 0);
        Result = Broadcast<K, E>(Zero);
      } else {
        K::ShiftRowsDown(BitMatrix[0], BitMatrix[2], n);
        PackWord<K>(Result, 2);
      }
      SettleMatrix();
      return Result;
    }
  });
}

// The OR of two shifts; a count of 0 or 32 returns P, any count outside 0 to
// 32 returns 0 (by the shift rules).
template <class K, class W>
QUENMIRE_HOT W clsSerpent::RotateLeftWord(const W& P, std::int16_t n) {
  const W High = ShiftLeftWord<K>(P, n);
  const W Low = ShiftRightWord<K>(P, static_cast<std::int16_t>(32 - n));
  return OrWord<K>(High, Low);
}

template <class K, class W>
QUENMIRE_HOT W clsSerpent::RotateRightWord(const W& P, std::int16_t n) {
  const W Low = ShiftRightWord<K>(P, n);
  const W High = ShiftLeftWord<K>(P, static_cast<std::int16_t>(32 - n));
  return OrWord<K>(Low, High);
}

// Ripple-carry addition from row 31 (least significant) up to row 0; the
// carry out of row 0 is dropped.
template <class K>
QUENMIRE_HOT Word32 clsSerpent::AddWord(const Word32& P, const Word32& Q) {
  Word32 Result;
  UnpackWord<K>(P, 0);
  UnpackWord<K>(Q, 1);
  unsigned Carry = 0;
  for (int r = 31; r >= 0; --r) {
    const unsigned s = BitMatrix[0][r] + BitMatrix[1][r] + Carry;
    BitMatrix[2][r] = static_cast<std::uint8_t>(s % 2);
    Carry = s / 2;
  }
  PackWord<K>(Result, 2);
  SettleMatrix();
  return Result;
}

// Two's complement: copies the rows from the least significant end up to and
// including the lowest 1, inverts every row above it.
template <class K>
QUENMIRE_HOT Word32 clsSerpent::NegateWord(const Word32& P) {
  Word32 Result;
  UnpackWord<K>(P, 0);
  bool Seen = false;
  for (int r = 31; r >= 0; --r) {
    const std::uint8_t a = BitMatrix[0][r];
    if (Seen) {
      BitMatrix[2][r] = a == 0 ? 1 : 0;
    } else {
      BitMatrix[2][r] = a;
      Seen = a == 1;
    }
  }
  PackWord<K>(Result, 2);
  SettleMatrix();
  return Result;
}

// P + (-Q); the negation is finished before the addition loads the matrix.
template <class K>
QUENMIRE_HOT Word32 clsSerpent::SubtractWord(const Word32& P, const Word32& Q) {
  const Word32 Negated = NegateWord<K>(Q);
  return AddWord<K>(P, Negated);
}

// Bytes (a, b, c, d) become (d, c, b, a): the bytes that a rotation by 8
// brings to the right place in each direction, selected by two masks.
template <class K, class W>
QUENMIRE_HOT W clsSerpent::SwapBytesWord(const W& P) {
  Word32 M1, M2;
  WordFromBytes(M1, 0x00, 0xFF, 0x00, 0xFF);
  WordFromBytes(M2, 0xFF, 0x00, 0xFF, 0x00);
  const W A = AndWord<K>(RotateLeftWord<K>(P, 8), Broadcast<K, W>(M1));
  const W B = AndWord<K>(RotateRightWord<K>(P, 8), Broadcast<K, W>(M2));
  return OrWord<K>(A, B);
}

template <class K, class E>
QUENMIRE_HOT void clsSerpent::CopyWord(const E& Source, E& Destination) {
  UnpackWord<K>(Source, 0);
  PackWord<K>(Destination, 0);
  SettleMatrix();
}
