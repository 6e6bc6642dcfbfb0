// Word operations on a pair of words from two independent blocks, compiled
// once per column kernel K (included by the kernel's translation unit after
// WordUnit.inl). Each is the single-word operation for A and then for B, so
// both go through the bit matrix exactly as one word does; the two are
// independent, which lets the processor overlap their matrix work. Rotations
// and byte swaps are taken apart into their steps so that each step of A is
// followed by the same step of B.

template <class K>
QUENMIRE_HOT clsSerpent::WordPair clsSerpent::NotWord(const WordPair& P) {
  const Word32 A = NotWord<K>(P.A);
  return WordPair{A, NotWord<K>(P.B)};
}

template <class K>
QUENMIRE_HOT clsSerpent::WordPair clsSerpent::AndWord(const WordPair& P, const WordPair& Q) {
  const Word32 A = AndWord<K>(P.A, Q.A);
  return WordPair{A, AndWord<K>(P.B, Q.B)};
}

template <class K>
QUENMIRE_HOT clsSerpent::WordPair clsSerpent::OrWord(const WordPair& P, const WordPair& Q) {
  const Word32 A = OrWord<K>(P.A, Q.A);
  return WordPair{A, OrWord<K>(P.B, Q.B)};
}

template <class K>
QUENMIRE_HOT clsSerpent::WordPair clsSerpent::XorWord(const WordPair& P, const WordPair& Q) {
  const Word32 A = XorWord<K>(P.A, Q.A);
  return WordPair{A, XorWord<K>(P.B, Q.B)};
}

template <class K>
QUENMIRE_HOT clsSerpent::WordPair clsSerpent::XorWord(const WordPair& P, const Word32& Q) {
  const Word32 A = XorWord<K>(P.A, Q);
  return WordPair{A, XorWord<K>(P.B, Q)};
}

template <class K>
QUENMIRE_HOT clsSerpent::WordPair clsSerpent::ShiftLeftWord(const WordPair& P, std::int16_t n) {
  const Word32 A = ShiftLeftWord<K>(P.A, n);
  return WordPair{A, ShiftLeftWord<K>(P.B, n)};
}

template <class K>
QUENMIRE_HOT clsSerpent::WordPair clsSerpent::ShiftRightWord(const WordPair& P, std::int16_t n) {
  const Word32 A = ShiftRightWord<K>(P.A, n);
  return WordPair{A, ShiftRightWord<K>(P.B, n)};
}

// The steps of RotateLeftWord and RotateRightWord in the same order.
template <class K>
QUENMIRE_HOT clsSerpent::WordPair clsSerpent::RotateLeftWord(const WordPair& P, std::int16_t n) {
  const WordPair High = ShiftLeftWord<K>(P, n);
  const WordPair Low = ShiftRightWord<K>(P, static_cast<std::int16_t>(32 - n));
  return OrWord<K>(High, Low);
}

template <class K>
QUENMIRE_HOT clsSerpent::WordPair clsSerpent::RotateRightWord(const WordPair& P, std::int16_t n) {
  const WordPair Low = ShiftRightWord<K>(P, n);
  const WordPair High = ShiftLeftWord<K>(P, static_cast<std::int16_t>(32 - n));
  return OrWord<K>(Low, High);
}

// The steps of SwapBytesWord, with both masks used for both words.
template <class K>
QUENMIRE_HOT clsSerpent::WordPair clsSerpent::SwapBytesWord(const WordPair& P) {
  WordPair M1, M2;
  WordFromBytes(M1.A, 0x00, 0xFF, 0x00, 0xFF);
  WordFromBytes(M1.B, 0x00, 0xFF, 0x00, 0xFF);
  WordFromBytes(M2.A, 0xFF, 0x00, 0xFF, 0x00);
  WordFromBytes(M2.B, 0xFF, 0x00, 0xFF, 0x00);
  const WordPair A = AndWord<K>(RotateLeftWord<K>(P, 8), M1);
  const WordPair B = AndWord<K>(RotateRightWord<K>(P, 8), M2);
  return OrWord<K>(A, B);
}
