#pragma once
// The word operations that the word-unit test calls on the engine itself.
// Their calls for kernel K are compiled by that kernel's WordCalls file,
// which includes the engine body, so the operations are instantiated there
// from the one switch in WordCalls.inl: a new operation is a new case there.

#include <cstdint>

#include "Word32.h"
#include "clsSerpentTestAccess.h"

namespace WordUnitCalls {

enum class Op { Not, And, Or, Xor, Shl, Shr, Rotl, Rotr, Add, Neg, Sub, Swap, Copy };

struct Tag;

}  // namespace WordUnitCalls

template <>
struct clsSerpentTestAccess::Direct<WordUnitCalls::Tag> {
  // Runs one operation with kernel K; n is the count of shifts and rotations.
  template <class K>
  static Word32 Apply(clsSerpentTestAccess& A, WordUnitCalls::Op Operation, const Word32& P,
                      const Word32& Q, int n);
  template <class K>
  static void UnpackWord(clsSerpentTestAccess& A, const Word32& Source, std::int16_t c);
  template <class K>
  static Word32 PackWord(clsSerpentTestAccess& A, std::int16_t c);

  // The word operations that do not depend on the kernel.
  static Word32 WordFromByte(clsSerpentTestAccess& A, std::uint8_t b) {
    Word32 Destination{};
    A.S.WordFromByte(Destination, b);
    return Destination;
  }
  static Word32 WordFromBytes(clsSerpentTestAccess& A, std::uint8_t b0, std::uint8_t b1,
                              std::uint8_t b2, std::uint8_t b3) {
    Word32 Destination{};
    A.S.WordFromBytes(Destination, b0, b1, b2, b3);
    return Destination;
  }
};
