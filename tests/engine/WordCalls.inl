// The word operations called on the engine itself, one case per operation.
// A kernel's WordCalls file includes this after the engine body, inside the
// same target settings as the kernel's own file, and compiles it for its
// kernel with QUENMIRE_COMPILE_WORD_CALLS.

template <class K>
Word32 clsSerpentTestAccess::Direct<WordUnitCalls::Tag>::Apply(clsSerpentTestAccess& A,
                                                               WordUnitCalls::Op Operation,
                                                               const Word32& P, const Word32& Q,
                                                               int n) {
  using WordUnitCalls::Op;
  const auto Count = static_cast<std::int16_t>(n);
  switch (Operation) {
    case Op::Not: return A.S.NotWord<K>(P);
    case Op::And: return A.S.AndWord<K>(P, Q);
    case Op::Or: return A.S.OrWord<K>(P, Q);
    case Op::Xor: return A.S.XorWord<K>(P, Q);
    case Op::Shl: return A.S.ShiftLeftWord<K>(P, Count);
    case Op::Shr: return A.S.ShiftRightWord<K>(P, Count);
    case Op::Rotl: return A.S.RotateLeftWord<K>(P, Count);
    case Op::Rotr: return A.S.RotateRightWord<K>(P, Count);
    case Op::Add: return A.S.AddWord<K>(P, Q);
    case Op::Neg: return A.S.NegateWord<K>(P);
    case Op::Sub: return A.S.SubtractWord<K>(P, Q);
    case Op::Swap: return A.S.SwapBytesWord<K>(P);
    case Op::Copy: {
      Word32 Destination{};
      A.S.CopyWord<K>(P, Destination);
      return Destination;
    }
  }
  return Word32{};
}

template <class K>
void clsSerpentTestAccess::Direct<WordUnitCalls::Tag>::UnpackWord(clsSerpentTestAccess& A,
                                                                  const Word32& Source,
                                                                  std::int16_t c) {
  A.S.UnpackWord<K>(Source, c);
}

template <class K>
Word32 clsSerpentTestAccess::Direct<WordUnitCalls::Tag>::PackWord(clsSerpentTestAccess& A,
                                                                  std::int16_t c) {
  Word32 Destination{};
  A.S.PackWord<K>(Destination, c);
  return Destination;
}

#define QUENMIRE_COMPILE_WORD_CALLS(K)                                              \
  template Word32 clsSerpentTestAccess::Direct<WordUnitCalls::Tag>::Apply<K>(       \
      clsSerpentTestAccess&, WordUnitCalls::Op, const Word32&, const Word32&, int); \
  template void clsSerpentTestAccess::Direct<WordUnitCalls::Tag>::UnpackWord<K>(    \
      clsSerpentTestAccess&, const Word32&, std::int16_t);                          \
  template Word32 clsSerpentTestAccess::Direct<WordUnitCalls::Tag>::PackWord<K>(    \
      clsSerpentTestAccess&, std::int16_t);
