// The word unit: results of every word operation, the contents of BitMatrix
// and ByteBits afterwards, and the plain byte moves.

#include <algorithm>
#include <initializer_list>
#include <random>
#include <utility>

#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/KernelCalls.h"

namespace {
// Used only as a template argument that selects the Direct specialization below, so it needs no
// definition.
struct WordBuilding;
}  // namespace

// The word operations that do not depend on the kernel.
template <>
struct clsSerpentTestAccess::Direct<WordBuilding> {
  // Calls the engine's WordFromByte on a zero-initialised word and returns it; the test below
  // expects byte 200 to give the value 200.
  static Word32 WordFromByte(clsSerpentTestAccess& A, std::uint8_t b) {
    Word32 Destination{};
    A.S.WordFromByte(Destination, b);
    return Destination;
  }
  // The four bytes are taken in argument order as the word's bytes from most significant to least
  // significant: 0x9E, 0x37, 0x79, 0xB9 gives 0x9E3779B9.
  static Word32 WordFromBytes(clsSerpentTestAccess& A, std::uint8_t b0, std::uint8_t b1,
                              std::uint8_t b2, std::uint8_t b3) {
    Word32 Destination{};
    A.S.WordFromBytes(Destination, b0, b1, b2, b3);
    return Destination;
  }
};

namespace {

template <class T>
class WordUnit : public KernelTest<T> {};
TYPED_TEST_SUITE(WordUnit, AllKernels, KernelNames);

using KernelCalls::AllOperations;
using KernelCalls::NameOf;
using KernelCalls::Op;

// Shifts in native arithmetic, 0 for a count outside 0 to 31.
std::uint32_t ShiftLeft(std::uint32_t v, int c) {
  // Counts below 0 or above 31 return 0 instead of shifting, because a C++ shift by such a count
  // is undefined.
  return c < 0 || c > 31 ? 0u : v << c;
}
std::uint32_t ShiftRight(std::uint32_t v, int c) {
  return c < 0 || c > 31 ? 0u : v >> c;
}

// The same operation computed natively, as the reference (the rows' values).
std::uint32_t Native(Op Operation, std::uint32_t p, std::uint32_t q, int n) {
  switch (Operation) {
// Each row in WordOperationRows.h expands to one case that returns its Value expression. The
// header undefines the macro afterwards, so ExpectedMembers can define it again and expand the
// same rows in another way.
#define QUENMIRE_WORD_OPERATION(Name, Call, Value, Members) \
  case Op::Name: return Value;
#include "tests/engine/WordOperationRows.h"
  }
  // Reached only for an Op value that has no row.
  return 0;
}

TYPED_TEST(WordUnit, EdgeCases) {
  using K = typename TestFixture::K;
  struct Case {
    Op Operation;
    std::uint32_t P, Q;
    int n;
    std::uint32_t Expected;
  };
  // Rotl by 32 gives ShiftLeft(p, 32) = 0 OR ShiftRight(p, 0) = p, so the word comes back
  // unchanged; by 33, both halves are out of range and the result is 0.
  const Case Cases[] = {
      {Op::Shl, 0x9E3779B9, 0, 0, 0x9E3779B9},
      {Op::Shr, 0x9E3779B9, 0, 0, 0x9E3779B9},
      {Op::Shl, 0xFFFFFFFF, 0, 32, 0},
      {Op::Shr, 0xFFFFFFFF, 0, 32, 0},
      {Op::Shl, 0xFFFFFFFF, 0, 40, 0},
      {Op::Shr, 0xFFFFFFFF, 0, 40, 0},
      {Op::Shl, 0xFFFFFFFF, 0, -1, 0},
      {Op::Shr, 0xFFFFFFFF, 0, -1, 0},
      {Op::Shl, 0x9E3779B9, 0, 8, 0x3779B900},
      {Op::Shr, 0x3779B900, 0, 8, 0x003779B9},
      {Op::Shr, 0x9E3779B9, 0, 8, 0x009E3779},
      {Op::Shl, 0x80000001, 0, 31, 0x80000000},
      {Op::Shr, 0x80000001, 0, 31, 0x00000001},
      {Op::Shl, 0x00000001, 0, 1, 0x00000002},
      {Op::Rotl, 0x9E3779B9, 0, 32, 0x9E3779B9},
      {Op::Rotr, 0x9E3779B9, 0, 32, 0x9E3779B9},
      {Op::Rotl, 0x9E3779B9, 0, 33, 0},
      {Op::Rotr, 0x9E3779B9, 0, 33, 0},
      {Op::Rotl, 0x80000001, 0, 1, 0x00000003},
      {Op::Rotr, 0x80000001, 0, 1, 0xC0000000},
      {Op::Rotl, 0x12345678, 0, 8, 0x34567812},
      {Op::Rotr, 0x12345678, 0, 8, 0x78123456},
      {Op::Add, 0xFFFFFFFF, 1, 0, 0},
      {Op::Add, 0x7FFFFFFF, 1, 0, 0x80000000},
      {Op::Neg, 0, 0, 0, 0},
      {Op::Neg, 1, 0, 0, 0xFFFFFFFF},
      {Op::Neg, 0x80000000, 0, 0, 0x80000000},
      {Op::Neg, 0x00010000, 0, 0, 0xFFFF0000},
      {Op::Sub, 0, 1, 0, 0xFFFFFFFF},
      {Op::Sub, 5, 5, 0, 0},
      {Op::Swap, 0x01020304, 0, 0, 0x04030201},
      {Op::Swap, 0xFF000000, 0, 0, 0x000000FF},
      {Op::Xor, 0xA5A5A5A5, 0xA5A5A5A5, 0, 0},
      {Op::Not, 0, 0, 0, 0xFFFFFFFF},
      {Op::Or, 0xF0F0F0F0, 0x0F0F0F0F, 0, 0xFFFFFFFF},
      {Op::And, 0xF0F0F0F0, 0x3C3C3C3C, 0, 0x30303030},
      {Op::Copy, 0xDEADBEEF, 0, 0, 0xDEADBEEF},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(ValueOf(Calls<K>::Apply(this->Access, C.Operation, W(C.P), W(C.Q), C.n)), C.Expected)
        << NameOf(C.Operation) << " P=" << std::hex << C.P << " Q=" << C.Q
        << std::dec << " n=" << C.n;
  }
}

// Every operation on random words and counts agrees with native arithmetic,
// and the same word as both operands works (operands are loaded first).
TYPED_TEST(WordUnit, AgreesWithNativeArithmeticOnRandomWords) {
  using K = typename TestFixture::K;
  std::mt19937 Random(7);
  for (int Round = 0; Round < 60; ++Round) {
    const std::uint32_t p = Random(), q = Random();
    // Counts of 32 and 33 are included, so the out-of-range rules for shifts and rotations are
    // exercised.
    const int n = static_cast<int>(Random() % 34);  // 0 to 33
    for (const Op Operation : AllOperations) {
      ASSERT_EQ(ValueOf(Calls<K>::Apply(this->Access, Operation, W(p), W(q), n)),
                Native(Operation, p, q, n))
          << NameOf(Operation) << " p=" << p << " q=" << q << " n=" << n;
      // Passing the same word as both operands checks that the operands are loaded before any
      // result is written.
      const Word32 Same = W(p);
      ASSERT_EQ(ValueOf(Calls<K>::Apply(this->Access, Operation, Same, Same, n)),
                Native(Operation, p, p, n))
          << NameOf(Operation) << " on the same word " << p;
    }
  }
}

// What the members hold after an operation (the rows' members): the columns
// written and their words, and the word whose byte 3 ByteBits holds. A
// column the operation does not touch keeps what it held.
struct MemberState {
  // Written marks the columns the operation fills, Column holds their expected words, and Last is
  // the word whose low byte ByteBits must hold.
  bool Written[4] = {};
  std::uint32_t Column[4] = {};
  std::uint32_t Last = 0;
};

// A column listed twice keeps the word listed later.
MemberState Columns(std::uint32_t Last,
                    std::initializer_list<std::pair<int, std::uint32_t>> Filled) {
  MemberState S;
  for (const auto& [c, Word] : Filled) {
    S.Written[c] = true;
    S.Column[c] = Word;
  }
  S.Last = Last;
  return S;
}

MemberState ExpectedMembers(Op Operation, std::uint32_t p, std::uint32_t q, int n) {
  // Computed first because the rows' Members expressions refer to it as Result.
  const std::uint32_t Result = Native(Operation, p, q, n);
  switch (Operation) {
// Expands the rows a second time, now returning each Members expression; ShiftLeft, ShiftRight and
// Columns must be declared above, because the rows name them unqualified.
#define QUENMIRE_WORD_OPERATION(Name, Call, Value, Members) \
  case Op::Name: return Members;
#include "tests/engine/WordOperationRows.h"
  }
  return {};
}

// Every kernel leaves the members exactly as the rules say, from random
// leftovers (column 3 included, which no operation touches).
TYPED_TEST(WordUnit, LeavesTheMatrixAndByteBitsAsTheRulesSay) {
  using K = typename TestFixture::K;
  auto& A = this->Access;
  std::mt19937 Random(11);
  for (int Round = 0; Round < 20; ++Round) {
    for (const Op Operation : AllOperations) {
      std::uint8_t Before[4][32];
      for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 32; ++r) {
          // Each cell and its copy in Before get the same random bit, so columns the operation
          // leaves alone can be compared with their leftovers.
          A.BitMatrix()[c][r] = Before[c][r] = static_cast<std::uint8_t>(Random() % 2);
        }
      }
      for (int j = 0; j < 8; ++j) A.ByteBits()[j] = static_cast<std::uint8_t>(Random() % 2);
      const std::uint32_t p = Random(), q = Random();
      // Counts from -1 to 33 reach past both ends of the shift range.
      const int n = static_cast<int>(Random() % 35) - 1;  // -1 to 33
      const std::string Where =
          std::string(NameOf(Operation)) + ", n = " + std::to_string(n);
      ASSERT_EQ(ValueOf(Calls<K>::Apply(A, Operation, W(p), W(q), n)), Native(Operation, p, q, n))
          << Where;
      const MemberState Expected = ExpectedMembers(Operation, p, q, n);
      for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 32; ++r) {
          // Row r holds bit 31 - r of the column's word, most significant bit first; for example,
          // the word 0x80000000 has a 1 only in row 0.
          const int Cell = Expected.Written[c]
                               ? static_cast<int>(Expected.Column[c] >> (31 - r) & 1)
                               : Before[c][r];
          ASSERT_EQ(A.BitMatrix()[c][r], Cell) << Where << ", column " << c << ", row " << r;
        }
      }
      for (int j = 0; j < 8; ++j) {
        // ByteBits[j] is bit 7 - j of Last, so it holds the low byte most significant bit first.
        ASSERT_EQ(A.ByteBits()[j], static_cast<int>(Expected.Last >> (7 - j) & 1))
            << Where << ", ByteBits " << j;
      }
    }
  }
}

// No result depends on what an earlier operation left in the members.
TYPED_TEST(WordUnit, ResultsDoNotDependOnLeftovers) {
  using K = typename TestFixture::K;
  // Runs every operation once with all cells 0 and once with all cells 1; a result that read an
  // unloaded cell would differ between the two.
  for (const std::uint8_t Fill : {0, 1}) {
    for (const Op Operation : AllOperations) {
      for (auto& Column : this->Access.BitMatrix()) std::fill_n(Column, 32, Fill);
      std::fill_n(this->Access.ByteBits(), 8, Fill);
      EXPECT_EQ(ValueOf(Calls<K>::Apply(this->Access, Operation, W(0x0F1E2D3C), W(0x00010203), 5)),
                Native(Operation, 0x0F1E2D3C, 0x00010203, 5))
          << NameOf(Operation) << " after cells " << int{Fill};
    }
  }
}

TYPED_TEST(WordUnit, UnpackAndPackMoveBitsThroughByteBits) {
  using K = typename TestFixture::K;
  auto& A = this->Access;
  // With 0x80000001, only rows 0 (bit 31) and 31 (bit 0) of column 1 are set.
  Calls<K>::UnpackWord(A, W(0x80000001), 1);
  for (int r = 0; r < 32; ++r) {
    EXPECT_EQ(A.BitMatrix()[1][r], r == 0 || r == 31 ? 1 : 0) << "row " << r;
  }
  // ByteBits holds the last byte spread: 0x01.
  EXPECT_EQ(std::vector<int>(A.ByteBits(), A.ByteBits() + 8),
            (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1}));

  Calls<K>::UnpackWord(A, W(0x12345678), 2);
  Calls<K>::UnpackWord(A, W(0xFFFFFFFF), 0);
  // Column 0 was overwritten after column 2 was filled, so this packing must read only column 2.
  EXPECT_EQ(ValueOf(Calls<K>::PackWord(A, 2)), 0x12345678u);
  // ByteBits holds the last byte gathered: 0x78.
  EXPECT_EQ(std::vector<int>(A.ByteBits(), A.ByteBits() + 8),
            (std::vector<int>{0, 1, 1, 1, 1, 0, 0, 0}));
}

TYPED_TEST(WordUnit, BinaryOperationsLeaveOperandsInColumnsZeroAndOneResultInTwo) {
  using K = typename TestFixture::K;
  auto& A = this->Access;
  // Reads column c back as a word, with row 0 as the most significant bit.
  const auto ColumnValue = [&A](int c) {
    std::uint32_t v = 0;
    for (int r = 0; r < 32; ++r) v = v * 2 + A.BitMatrix()[c][r];
    return v;
  };
  // 0xF0F0AAAA XOR 0x0FF05555 = 0xFF00FFFF, so both operands and the result are in known places.
  Calls<K>::Apply(A, Op::Xor, W(0xF0F0AAAA), W(0x0FF05555), 0);
  EXPECT_EQ(ColumnValue(0), 0xF0F0AAAAu);
  EXPECT_EQ(ColumnValue(1), 0x0FF05555u);
  EXPECT_EQ(ColumnValue(2), 0xFF00FFFFu);
  // Not stays within column 0, so column 2 still holds the Xor result.
  Calls<K>::Apply(A, Op::Not, W(0x0000FFFF), W(0), 0);  // in place in column 0
  EXPECT_EQ(ColumnValue(0), 0xFFFF0000u);
  EXPECT_EQ(ColumnValue(2), 0xFF00FFFFu);
  // Shr keeps its operand in column 0 and puts the shifted word 0x08000000 in column 2.
  Calls<K>::Apply(A, Op::Shr, W(0x80000000), W(0), 4);
  EXPECT_EQ(ColumnValue(0), 0x80000000u);
  EXPECT_EQ(ColumnValue(2), 0x08000000u);
  Calls<K>::Apply(A, Op::Swap, W(0x01020304), W(0), 0);  // ends with its OrWord
  EXPECT_EQ(ColumnValue(2), 0x04030201u);
  // Every cell must still be a single bit, 0 or 1.
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 32; ++r) ASSERT_LE(A.BitMatrix()[c][r], 1) << c << "," << r;
  }
}

TEST(WordUnitBytes, ByteToBitsAndBack) {
  clsSerpent Engine;
  clsSerpentTestAccess A(Engine);
  // 0xA1 = binary 10100001, spread most significant bit first.
  A.ByteToBits(0xA1);
  EXPECT_EQ(std::vector<int>(A.ByteBits(), A.ByteBits() + 8),
            (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 1}));
  for (int b = 0; b < 256; ++b) {
    A.ByteToBits(static_cast<std::uint8_t>(b));
    ASSERT_EQ(A.BitsToByte(), b);
  }
  // Byte index 2 covers rows 16 to 23 of column 1, where 0xC3 reads as 11000011.
  A.UnpackByte(0xC3, 2, 1);
  EXPECT_EQ(std::vector<int>(A.BitMatrix()[1] + 16, A.BitMatrix()[1] + 24),
            (std::vector<int>{1, 1, 0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(A.PackByte(2, 1), 0xC3);
}

TEST(WordUnitBytes, WordFromBytesSetsMemoryOrder) {
  clsSerpent Engine;
  clsSerpentTestAccess A(Engine);
  using Building = clsSerpentTestAccess::Direct<WordBuilding>;
  EXPECT_EQ(ValueOf(Building::WordFromBytes(A, 0x9E, 0x37, 0x79, 0xB9)), 0x9E3779B9u);
  EXPECT_EQ(ValueOf(Building::WordFromByte(A, 200)), 200u);
}

TEST(WordUnitBytes, BytesToBlockAndBack) {
  clsSerpent Engine;
  clsSerpentTestAccess A(Engine);
  std::vector<std::uint8_t> Source(16);
  for (int i = 0; i < 16; ++i) Source[i] = static_cast<std::uint8_t>(i + 1);
  Block128 Block{};
  // Bytes 1 to 16 fill the words most significant byte first: word 0 takes bytes 1, 2, 3, 4 and
  // becomes 0x01020304.
  A.BytesToBlock(Block.Words, Source, 0, 16);
  EXPECT_EQ(ValueOf(Block.Words[0]), 0x01020304u);
  EXPECT_EQ(ValueOf(Block.Words[3]), 0x0D0E0F10u);
  std::vector<std::uint8_t> Back(16, 0);
  A.BlockToBytes(Block.Words, Back, 0, 16);
  EXPECT_EQ(Back, Source);
}

// Past the end of the byte array, loading keeps the words' bytes and storing
// writes nothing.
TEST(WordUnitBytes, PositionsPastTheEndAreSkipped) {
  clsSerpent Engine;
  clsSerpentTestAccess A(Engine);
  std::vector<std::uint8_t> Forty(40);
  for (int i = 0; i < 40; ++i) Forty[i] = static_cast<std::uint8_t>(100 + i);
  Block128 Block{{W(0x11111111), W(0x22222222), W(0x33333333), W(0x44444444)}};
  // Starting at 32 in a 40-byte array, only bytes 32 to 39 (values 132 to 139, that is 0x84 to
  // 0x8B) exist, so they fill words 0 and 1 and words 2 and 3 keep their earlier values.
  A.BytesToBlock(Block.Words, Forty, 32, 16);
  EXPECT_EQ(ValueOf(Block.Words[0]), 0x84858687u);
  EXPECT_EQ(ValueOf(Block.Words[1]), 0x88898A8Bu);
  EXPECT_EQ(ValueOf(Block.Words[2]), 0x33333333u);
  EXPECT_EQ(ValueOf(Block.Words[3]), 0x44444444u);

  std::vector<std::uint8_t> Target(40, 0xEE);
  // Only bytes 32 to 39 are written: the array keeps its size, and byte 31 keeps its 0xEE.
  A.BlockToBytes(Block.Words, Target, 32, 16);
  EXPECT_EQ(Target.size(), 40u);
  EXPECT_EQ(Target[32], 0x84);
  EXPECT_EQ(Target[39], 0x8B);
  EXPECT_EQ(Target[31], 0xEE);
  A.BlockToBytes(Block.Words, Target, 1000, 16);  // entirely past the end
  EXPECT_EQ(Target[39], 0x8B);
}

TEST(WordUnitBytes, TextToBytesZeroFillsAndIgnoresTheRest) {
  clsSerpent Engine;
  clsSerpentTestAccess A(Engine);
  std::vector<std::uint8_t> Out(6, 0xEE);
  // The three characters of "a\0b", embedded zero included, are copied, positions 3 and 4 are
  // zero-filled up to the length 5, and position 5 is left alone.
  A.TextToBytes(Out, std::string("a\0b", 3), 5);
  EXPECT_EQ(Out, (std::vector<std::uint8_t>{'a', 0, 'b', 0, 0, 0xEE}));
  A.TextToBytes(Out, "abcdefgh", 6);
  EXPECT_EQ(Out, (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}));
  // A length of 100 is limited to the array's six bytes: "xyz" and then three zeros.
  A.TextToBytes(Out, "xyz", 100);  // never past the array
  EXPECT_EQ(Out, (std::vector<std::uint8_t>{'x', 'y', 'z', 0, 0, 0}));
}

}  // namespace
