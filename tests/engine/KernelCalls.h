#pragma once
// The engine's operations that the tests call for one column kernel K: the
// word operations, the networks, the key schedule and the blocks. Their
// bodies (KernelCalls.inl) are compiled by K's KernelCalls file, which
// includes the engine body under the same target settings as the kernel's
// own file, so nothing here is compiled into the program for the tests.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/Block128.h"
#include "engine/Word32.h"
#include "engine/clsSerpentTestAccess.h"

namespace KernelCalls {

// The word operations, named as in WordOperationRows.h.
enum class Op {
#define QUENMIRE_WORD_OPERATION(Name, Call, Value, Members) Name,
#include "tests/engine/WordOperationRows.h"
};

// Every word operation, in the order of the rows.
inline constexpr Op AllOperations[] = {
#define QUENMIRE_WORD_OPERATION(Name, Call, Value, Members) Op::Name,
#include "tests/engine/WordOperationRows.h"
};

// The name of an operation, for test messages.
inline const char* NameOf(Op Operation) {
  switch (Operation) {
#define QUENMIRE_WORD_OPERATION(Name, Call, Value, Members) \
  case Op::Name: return #Name;
#include "tests/engine/WordOperationRows.h"
  }
  return "?";
}

template <class K>
struct Tag;

}  // namespace KernelCalls

template <class K>
struct clsSerpentTestAccess::Direct<KernelCalls::Tag<K>> {
  using Access = clsSerpentTestAccess;

  // Word operations: one operation on words P and Q, with count n for the
  // shifts and rotations; a word into column c and back out.
  static Word32 Apply(Access& A, KernelCalls::Op Operation, const Word32& P, const Word32& Q,
                      int n);
  static void UnpackWord(Access& A, const Word32& Source, std::int16_t c);
  static Word32 PackWord(Access& A, std::int16_t c);

  // Networks: Number 0 to 7; Inverse selects InvSBox.
  static void SBox(Access& A, int Number, bool Inverse, const Word32 (&X)[4], Word32 (&Y)[4]);
  static void LinearTransform(Access& A, Word32 (&X)[4]);
  static void InverseLinearTransform(Access& A, Word32 (&X)[4]);

  // Key schedule.
  static std::vector<Word32> ExpandKey(Access& A, const Word32 (&KeyWords)[8],
                                       std::int16_t Length);
  static void GetSubkeyWords(Access& A, std::int16_t Row, Word32 (&Words)[4]);
  static void PutSubkeyWords(Access& A, std::int16_t Row, const Word32 (&Words)[4]);
  static void MixSubkey(Access& A, std::int16_t Row, Word32 (&X)[4]);

  // Blocks: one, or N side by side (N = 2 to 4).
  static void EncryptBlock(Access& A, const Block128& Input, Block128& Output);
  static void DecryptBlock(Access& A, const Block128& Input, Block128& Output);
  static void EncryptBlocks(Access& A, int N, const Block128* Inputs, Block128* Outputs);
  static void DecryptBlocks(Access& A, int N, const Block128* Inputs, Block128* Outputs);
};

// The calls for kernel K.
template <class K>
using Calls = clsSerpentTestAccess::Direct<KernelCalls::Tag<K>>;
