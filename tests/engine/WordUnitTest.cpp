// The word unit: results of every word operation, the contents of BitMatrix
// and ByteBits afterwards, and the plain byte moves.

#include <algorithm>
#include <random>

#include "EngineTestSupport.h"
#include "WordCalls.h"

namespace {

template <class T>
class WordUnit : public KernelTest<T> {};
TYPED_TEST_SUITE(WordUnit, AllKernels, KernelNames);

using WordUnitCalls::Op;
using Calls = clsSerpentTestAccess::Direct<WordUnitCalls::Tag>;

// The same operation computed natively, as the reference.
std::uint32_t Native(Op Operation, std::uint32_t p, std::uint32_t q, int n) {
  const auto Shl = [](std::uint32_t v, int c) { return c < 0 || c > 31 ? 0u : v << c; };
  const auto Shr = [](std::uint32_t v, int c) { return c < 0 || c > 31 ? 0u : v >> c; };
  switch (Operation) {
    case Op::Not: return ~p;
    case Op::And: return p & q;
    case Op::Or: return p | q;
    case Op::Xor: return p ^ q;
    case Op::Shl: return Shl(p, n);
    case Op::Shr: return Shr(p, n);
    case Op::Rotl: return Shl(p, n) | Shr(p, 32 - n);
    case Op::Rotr: return Shr(p, n) | Shl(p, 32 - n);
    case Op::Add: return p + q;
    case Op::Neg: return 0u - p;
    case Op::Sub: return p - q;
    case Op::Swap: return (p >> 24) | ((p >> 8) & 0xFF00u) | ((p << 8) & 0xFF0000u) | (p << 24);
    case Op::Copy: return p;
  }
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
    EXPECT_EQ(ValueOf(Calls::Apply<K>(this->Access, C.Operation, W(C.P), W(C.Q), C.n)), C.Expected)
        << "operation " << static_cast<int>(C.Operation) << " P=" << std::hex << C.P << " Q=" << C.Q
        << std::dec << " n=" << C.n;
  }
}

// Every operation on random words and counts agrees with native arithmetic,
// and the same word as both operands works (operands are loaded first).
TYPED_TEST(WordUnit, AgreesWithNativeArithmeticOnRandomWords) {
  using K = typename TestFixture::K;
  std::mt19937 Random(7);
  const Op All[] = {Op::Not,  Op::And, Op::Or,  Op::Xor, Op::Shl,  Op::Shr, Op::Rotl,
                    Op::Rotr, Op::Add, Op::Neg, Op::Sub, Op::Swap, Op::Copy};
  for (int Round = 0; Round < 60; ++Round) {
    const std::uint32_t p = Random(), q = Random();
    const int n = static_cast<int>(Random() % 34);  // 0 to 33
    for (const Op Operation : All) {
      ASSERT_EQ(ValueOf(Calls::Apply<K>(this->Access, Operation, W(p), W(q), n)),
                Native(Operation, p, q, n))
          << "operation " << static_cast<int>(Operation) << " p=" << p << " q=" << q << " n=" << n;
      const Word32 Same = W(p);
      ASSERT_EQ(ValueOf(Calls::Apply<K>(this->Access, Operation, Same, Same, n)),
                Native(Operation, p, p, n))
          << "operation " << static_cast<int>(Operation) << " on the same word " << p;
    }
  }
}

// What the members hold after an operation, computed here from the word
// unit's rules: the columns that the operation's last matrix step loads and
// fills (for a rotation or byte swap, its final OrWord; for a subtraction,
// its AddWord), and in ByteBits the bits of byte 3 of the last word spread or
// gathered. A column the operation does not touch keeps what it held.
struct MemberState {
  bool Written[4] = {};
  std::uint32_t Column[4] = {};
  std::uint32_t Last = 0;  // the word whose byte 3 ByteBits holds
};

MemberState ExpectedMembers(Op Operation, std::uint32_t p, std::uint32_t q, int n) {
  MemberState S;
  const auto Set = [&S](int c, std::uint32_t v) {
    S.Written[c] = true;
    S.Column[c] = v;
  };
  const std::uint32_t Result = Native(Operation, p, q, n);
  switch (Operation) {
    case Op::Not: Set(0, Result); break;
    case Op::And:
    case Op::Or:
    case Op::Xor:
    case Op::Add:
      Set(0, p);
      Set(1, q);
      Set(2, Result);
      break;
    case Op::Shl:
    case Op::Shr:
      Set(0, p);
      if (n < 1 || n > 31) {
        S.Last = p;  // packed from column 0, or no row combined at all
        return S;
      }
      Set(2, Result);
      break;
    case Op::Rotl:
      Set(0, Native(Op::Shl, p, 0, n));
      Set(1, Native(Op::Shr, p, 0, 32 - n));
      Set(2, Result);
      break;
    case Op::Rotr:
      Set(0, Native(Op::Shr, p, 0, n));
      Set(1, Native(Op::Shl, p, 0, 32 - n));
      Set(2, Result);
      break;
    case Op::Neg:
      Set(0, p);
      Set(2, Result);
      break;
    case Op::Sub:
      Set(0, p);
      Set(1, 0u - q);
      Set(2, Result);
      break;
    case Op::Swap:
      Set(0, Native(Op::Rotl, p, 0, 8) & 0x00FF00FFu);
      Set(1, Native(Op::Rotr, p, 0, 8) & 0xFF00FF00u);
      Set(2, Result);
      break;
    case Op::Copy: Set(0, p); break;
  }
  S.Last = Result;
  return S;
}

// Every kernel leaves the members exactly as the rules say, from random
// leftovers (column 3 included, which no operation touches).
TYPED_TEST(WordUnit, LeavesTheMatrixAndByteBitsAsTheRulesSay) {
  using K = typename TestFixture::K;
  auto& A = this->Access;
  std::mt19937 Random(11);
  const Op All[] = {Op::Not,  Op::And, Op::Or,  Op::Xor, Op::Shl,  Op::Shr, Op::Rotl,
                    Op::Rotr, Op::Add, Op::Neg, Op::Sub, Op::Swap, Op::Copy};
  for (int Round = 0; Round < 20; ++Round) {
    for (const Op Operation : All) {
      std::uint8_t Before[4][32];
      for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 32; ++r) {
          A.BitMatrix()[c][r] = Before[c][r] = static_cast<std::uint8_t>(Random() % 2);
        }
      }
      for (int j = 0; j < 8; ++j) A.ByteBits()[j] = static_cast<std::uint8_t>(Random() % 2);
      const std::uint32_t p = Random(), q = Random();
      const int n = static_cast<int>(Random() % 35) - 1;  // -1 to 33
      const std::string Where =
          "operation " + std::to_string(static_cast<int>(Operation)) + ", n = " + std::to_string(n);
      ASSERT_EQ(ValueOf(Calls::Apply<K>(A, Operation, W(p), W(q), n)), Native(Operation, p, q, n))
          << Where;
      const MemberState Expected = ExpectedMembers(Operation, p, q, n);
      for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 32; ++r) {
          const int Cell = Expected.Written[c]
                               ? static_cast<int>(Expected.Column[c] >> (31 - r) & 1)
                               : Before[c][r];
          ASSERT_EQ(A.BitMatrix()[c][r], Cell) << Where << ", column " << c << ", row " << r;
        }
      }
      for (int j = 0; j < 8; ++j) {
        ASSERT_EQ(A.ByteBits()[j], static_cast<int>(Expected.Last >> (7 - j) & 1))
            << Where << ", ByteBits " << j;
      }
    }
  }
}

// No result depends on what an earlier operation left in the members.
TYPED_TEST(WordUnit, ResultsDoNotDependOnLeftovers) {
  using K = typename TestFixture::K;
  const Op All[] = {Op::Not,  Op::And, Op::Or,  Op::Xor, Op::Shl,  Op::Shr, Op::Rotl,
                    Op::Rotr, Op::Add, Op::Neg, Op::Sub, Op::Swap, Op::Copy};
  for (const std::uint8_t Fill : {0, 1}) {
    for (const Op Operation : All) {
      for (auto& Column : this->Access.BitMatrix()) std::fill_n(Column, 32, Fill);
      std::fill_n(this->Access.ByteBits(), 8, Fill);
      EXPECT_EQ(ValueOf(Calls::Apply<K>(this->Access, Operation, W(0x0F1E2D3C), W(0x00010203), 5)),
                Native(Operation, 0x0F1E2D3C, 0x00010203, 5))
          << "operation " << static_cast<int>(Operation) << " after cells " << int{Fill};
    }
  }
}

TYPED_TEST(WordUnit, UnpackAndPackMoveBitsThroughByteBits) {
  using K = typename TestFixture::K;
  auto& A = this->Access;
  Calls::UnpackWord<K>(A, W(0x80000001), 1);
  for (int r = 0; r < 32; ++r) {
    EXPECT_EQ(A.BitMatrix()[1][r], r == 0 || r == 31 ? 1 : 0) << "row " << r;
  }
  // ByteBits holds the last byte spread: 0x01.
  EXPECT_EQ(std::vector<int>(A.ByteBits(), A.ByteBits() + 8),
            (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1}));

  Calls::UnpackWord<K>(A, W(0x12345678), 2);
  Calls::UnpackWord<K>(A, W(0xFFFFFFFF), 0);
  EXPECT_EQ(ValueOf(Calls::PackWord<K>(A, 2)), 0x12345678u);
  // ByteBits holds the last byte gathered: 0x78.
  EXPECT_EQ(std::vector<int>(A.ByteBits(), A.ByteBits() + 8),
            (std::vector<int>{0, 1, 1, 1, 1, 0, 0, 0}));
}

TYPED_TEST(WordUnit, BinaryOperationsLeaveOperandsInColumnsZeroAndOneResultInTwo) {
  using K = typename TestFixture::K;
  auto& A = this->Access;
  const auto ColumnValue = [&A](int c) {
    std::uint32_t v = 0;
    for (int r = 0; r < 32; ++r) v = v * 2 + A.BitMatrix()[c][r];
    return v;
  };
  Calls::Apply<K>(A, Op::Xor, W(0xF0F0AAAA), W(0x0FF05555), 0);
  EXPECT_EQ(ColumnValue(0), 0xF0F0AAAAu);
  EXPECT_EQ(ColumnValue(1), 0x0FF05555u);
  EXPECT_EQ(ColumnValue(2), 0xFF00FFFFu);
  Calls::Apply<K>(A, Op::Not, W(0x0000FFFF), W(0), 0);  // in place in column 0
  EXPECT_EQ(ColumnValue(0), 0xFFFF0000u);
  EXPECT_EQ(ColumnValue(2), 0xFF00FFFFu);
  Calls::Apply<K>(A, Op::Shr, W(0x80000000), W(0), 4);
  EXPECT_EQ(ColumnValue(0), 0x80000000u);
  EXPECT_EQ(ColumnValue(2), 0x08000000u);
  Calls::Apply<K>(A, Op::Swap, W(0x01020304), W(0), 0);  // ends with its OrWord
  EXPECT_EQ(ColumnValue(2), 0x04030201u);
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 32; ++r) ASSERT_LE(A.BitMatrix()[c][r], 1) << c << "," << r;
  }
}

TEST(WordUnitBytes, ByteToBitsAndBack) {
  clsSerpent Engine;
  clsSerpentTestAccess A(Engine);
  A.ByteToBits(0xA1);
  EXPECT_EQ(std::vector<int>(A.ByteBits(), A.ByteBits() + 8),
            (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 1}));
  for (int b = 0; b < 256; ++b) {
    A.ByteToBits(static_cast<std::uint8_t>(b));
    ASSERT_EQ(A.BitsToByte(), b);
  }
  A.UnpackByte(0xC3, 2, 1);
  EXPECT_EQ(std::vector<int>(A.BitMatrix()[1] + 16, A.BitMatrix()[1] + 24),
            (std::vector<int>{1, 1, 0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(A.PackByte(2, 1), 0xC3);
}

TEST(WordUnitBytes, WordFromBytesSetsMemoryOrder) {
  clsSerpent Engine;
  clsSerpentTestAccess A(Engine);
  EXPECT_EQ(ValueOf(Calls::WordFromBytes(A, 0x9E, 0x37, 0x79, 0xB9)), 0x9E3779B9u);
  EXPECT_EQ(ValueOf(Calls::WordFromByte(A, 200)), 200u);
}

TEST(WordUnitBytes, BytesToBlockAndBack) {
  clsSerpent Engine;
  clsSerpentTestAccess A(Engine);
  std::vector<std::uint8_t> Source(16);
  for (int i = 0; i < 16; ++i) Source[i] = static_cast<std::uint8_t>(i + 1);
  Block128 Block{};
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
  A.BytesToBlock(Block.Words, Forty, 32, 16);
  EXPECT_EQ(ValueOf(Block.Words[0]), 0x84858687u);
  EXPECT_EQ(ValueOf(Block.Words[1]), 0x88898A8Bu);
  EXPECT_EQ(ValueOf(Block.Words[2]), 0x33333333u);
  EXPECT_EQ(ValueOf(Block.Words[3]), 0x44444444u);

  std::vector<std::uint8_t> Target(40, 0xEE);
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
  A.TextToBytes(Out, std::string("a\0b", 3), 5);
  EXPECT_EQ(Out, (std::vector<std::uint8_t>{'a', 0, 'b', 0, 0, 0xEE}));
  A.TextToBytes(Out, "abcdefgh", 6);
  EXPECT_EQ(Out, (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}));
  A.TextToBytes(Out, "xyz", 100);  // never past the array
  EXPECT_EQ(Out, (std::vector<std::uint8_t>{'x', 'y', 'z', 0, 0, 0}));
}

}  // namespace
