// The bodies of the calls in KernelCalls.h. A kernel's KernelCalls file
// includes this after the engine body, inside the same target settings as
// the kernel's own file, and compiles every call for its kernel with one
// explicit instantiation of the class.

template <class K>
Word32 clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>::Apply(Access& A,
                                                                KernelCalls::Op Operation,
                                                                const Word32& p, const Word32& q,
                                                                int Count) {
  clsSerpent& E = A.S;
  const auto n = static_cast<std::int16_t>(Count);
  switch (Operation) {
#define QUENMIRE_WORD_OPERATION(Name, Call, Value, Members) \
  case KernelCalls::Op::Name: return Call;
#include "tests/engine/WordOperationRows.h"
  }
  return Word32{};
}

template <class K>
void clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>::UnpackWord(Access& A,
                                                                   const Word32& Source,
                                                                   std::int16_t c) {
  A.S.UnpackWord<K>(Source, c);
}

template <class K>
Word32 clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>::PackWord(Access& A, std::int16_t c) {
  Word32 Destination{};
  A.S.PackWord<K>(Destination, c);
  return Destination;
}

template <class K>
void clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>::SBox(Access& A, int Number, bool Inverse,
                                                             const Word32 (&X)[4],
                                                             Word32 (&Y)[4]) {
  A.S.SBox<K>(Number, Inverse, X, Y);
}

template <class K>
void clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>::LinearTransform(Access& A,
                                                                        Word32 (&X)[4]) {
  A.S.LinearTransform<K>(X[0], X[1], X[2], X[3]);
}

template <class K>
void clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>::InverseLinearTransform(Access& A,
                                                                               Word32 (&X)[4]) {
  A.S.InverseLinearTransform<K>(X[0], X[1], X[2], X[3]);
}

template <class K>
std::vector<Word32> clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>::ExpandKey(
    Access& A, const Word32 (&KeyWords)[8], std::int16_t Length) {
  return A.S.ExpandKey<K>(KeyWords, Length);
}

template <class K>
void clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>::GetSubkeyWords(Access& A,
                                                                       std::int16_t Row,
                                                                       Word32 (&Words)[4]) {
  A.S.GetSubkeyWords<K>(Row, Words[0], Words[1], Words[2], Words[3]);
}

template <class K>
void clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>::PutSubkeyWords(Access& A,
                                                                       std::int16_t Row,
                                                                       const Word32 (&Words)[4]) {
  A.S.PutSubkeyWords<K>(Row, Words[0], Words[1], Words[2], Words[3]);
}

template <class K>
void clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>::MixSubkey(Access& A, std::int16_t Row,
                                                                  Word32 (&X)[4]) {
  A.S.MixSubkey<K>(Row, X[0], X[1], X[2], X[3]);
}

template <class K>
void clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>::EncryptBlock(Access& A,
                                                                     const Block128& Input,
                                                                     Block128& Output) {
  A.S.EncryptBlock<K>(Input, Output);
}

template <class K>
void clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>::DecryptBlock(Access& A,
                                                                     const Block128& Input,
                                                                     Block128& Output) {
  A.S.DecryptBlock<K>(Input, Output);
}

template <class K>
void clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>::EncryptBlocks(Access& A, int N,
                                                                      const Block128* Inputs,
                                                                      Block128* Outputs) {
  switch (N) {
    case 2: return A.S.EncryptBlocks<K, 2>(Inputs, Outputs);
    case 3: return A.S.EncryptBlocks<K, 3>(Inputs, Outputs);
    case 4: return A.S.EncryptBlocks<K, 4>(Inputs, Outputs);
  }
  throw std::invalid_argument("EncryptBlocks: N must be 2, 3 or 4");
}

template <class K>
void clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>::DecryptBlocks(Access& A, int N,
                                                                      const Block128* Inputs,
                                                                      Block128* Outputs) {
  switch (N) {
    case 2: return A.S.DecryptBlocks<K, 2>(Inputs, Outputs);
    case 3: return A.S.DecryptBlocks<K, 3>(Inputs, Outputs);
    case 4: return A.S.DecryptBlocks<K, 4>(Inputs, Outputs);
  }
  throw std::invalid_argument("DecryptBlocks: N must be 2, 3 or 4");
}
