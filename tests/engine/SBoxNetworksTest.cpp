// The sixteen S-box networks against the published Serpent S-boxes, all 16
// input values at once (bitsliced), and the linear transforms.

#include <random>

#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/KernelCalls.h"

namespace {

// The published S-boxes S0 to S7 of Serpent.
constexpr int Published[8][16] = {
    {3, 8, 15, 1, 10, 6, 5, 11, 14, 13, 4, 2, 7, 0, 9, 12},
    {15, 12, 2, 7, 9, 0, 5, 10, 1, 11, 14, 8, 6, 13, 3, 4},
    {8, 6, 7, 9, 3, 12, 10, 15, 13, 1, 14, 4, 0, 11, 5, 2},
    {0, 15, 11, 8, 12, 9, 6, 3, 13, 1, 2, 4, 10, 7, 5, 14},
    {1, 15, 8, 3, 12, 0, 11, 6, 2, 5, 4, 10, 9, 14, 7, 13},
    {15, 5, 2, 11, 4, 10, 9, 12, 0, 3, 14, 8, 13, 6, 7, 1},
    {7, 2, 12, 5, 8, 4, 6, 11, 14, 9, 1, 15, 13, 3, 10, 0},
    {1, 13, 15, 0, 14, 8, 2, 11, 7, 4, 12, 10, 9, 3, 5, 6},
};

// Four words whose bit position i carries the 4-bit value Values[i].
void Slice(const int (&Values)[32], Word32 (&X)[4]) {
  // Bit j of Values[i] goes to bit i of X[j], so X[0] gathers the lowest bits of all 32 values;
  // for example, Values[3] = 5 (binary 0101) sets bit 3 of X[0] and of X[2].
  for (int j = 0; j < 4; ++j) {
    std::uint32_t v = 0;
    for (int i = 0; i < 32; ++i) v |= static_cast<std::uint32_t>((Values[i] >> j) & 1) << i;
    X[j] = W(v);
  }
}

// The 4-bit value at bit position i of four words.
int ValueAt(const Word32 (&Y)[4], int i) {
  // Reverses Slice for one position by taking bit i of each Y[j] as bit j of the result, so Y[3]
  // supplies the highest bit of the 4-bit value.
  int v = 0;
  for (int j = 0; j < 4; ++j) v |= static_cast<int>((ValueOf(Y[j]) >> i) & 1) << j;
  return v;
}

// The empty fixture lets TYPED_TEST_SUITE run every test below once for each kernel type in
// AllKernels.
template <class T>
class Networks : public KernelTest<T> {};
TYPED_TEST_SUITE(Networks, AllKernels, KernelNames);

// Positions 0 to 15 carry the values 0 to 15, positions 16 to 31 the values
// 15 down to 0: every input value twice, at a low and at a high position.
TYPED_TEST(Networks, ComputeThePublishedSBoxesAndTheirInverses) {
  using K = typename TestFixture::K;
  int Values[32];
  // Position 16 gets 15 and position 31 gets 0.
  for (int i = 0; i < 32; ++i) Values[i] = i < 16 ? i : 31 - i;
  Word32 X[4];
  Slice(Values, X);
  for (int k = 0; k < 8; ++k) {
    // Y starts with a nonzero pattern, so an output bit that the network never writes does not
    // pass as zero.
    Word32 Y[4] = {W(0xDEADBEEF), W(0xDEADBEEF), W(0xDEADBEEF), W(0xDEADBEEF)};
    Calls<K>::SBox(this->Access, k, false, X, Y);
    int Inverse[16];
    // Swapping index and value inverts the table, and each published row is a permutation of 0 to
    // 15, so every entry is filled; for example, S0 maps 0 to 3, so Inverse[3] = 0.
    for (int v = 0; v < 16; ++v) Inverse[Published[k][v]] = v;
    for (int i = 0; i < 32; ++i) {
      EXPECT_EQ(ValueAt(Y, i), Published[k][Values[i]]) << "SBox" << k << ", position " << i;
    }
    // A different prefill from Y's, for the same reason.
    Word32 Z[4] = {W(0x12345678), W(0), W(0xFFFFFFFF), W(0x0F0F0F0F)};
    // The inverse is applied to X itself rather than to Y, so it is checked against the inverted
    // table on every input value and not only through a round trip.
    Calls<K>::SBox(this->Access, k, true, X, Z);
    for (int i = 0; i < 32; ++i) {
      EXPECT_EQ(ValueAt(Z, i), Inverse[Values[i]]) << "InvSBox" << k << ", position " << i;
    }
  }
}

TYPED_TEST(Networks, InverseUndoesForwardBothWaysOnRandomWords) {
  using K = typename TestFixture::K;
  // A fixed seed makes any failing words repeat from run to run.
  std::mt19937 Random(3);
  for (int Round = 0; Round < 10; ++Round) {
    const Word32 X[4] = {W(Random()), W(Random()), W(Random()), W(Random())};
    for (int k = 0; k < 8; ++k) {
      Word32 Y[4], Back[4];
      // Forward and then inverse must restore X, and so must inverse and then forward, with all 32
      // positions of random words.
      Calls<K>::SBox(this->Access, k, false, X, Y);
      Calls<K>::SBox(this->Access, k, true, Y, Back);
      for (int j = 0; j < 4; ++j) ASSERT_EQ(Back[j], X[j]) << "S" << k << " then inverse";
      Calls<K>::SBox(this->Access, k, true, X, Y);
      Calls<K>::SBox(this->Access, k, false, Y, Back);
      for (int j = 0; j < 4; ++j) ASSERT_EQ(Back[j], X[j]) << "inverse S" << k << " then S";
    }
  }
}

TYPED_TEST(Networks, SpecificWords) {
  using K = typename TestFixture::K;
  const Word32 Zero[4] = {W(0), W(0), W(0), W(0)};
  Word32 Y[4];
  // Every position holds 0, and S0(0) = 3 = binary 0011, so bits 0 and 1 of each position are set:
  // words 0 and 1 are all ones and words 2 and 3 are zero.
  Calls<K>::SBox(this->Access, 0, false, Zero, Y);  // S0(0) = 3
  EXPECT_EQ(ValueOf(Y[0]), 0xFFFFFFFFu);
  EXPECT_EQ(ValueOf(Y[1]), 0xFFFFFFFFu);
  EXPECT_EQ(ValueOf(Y[2]), 0u);
  EXPECT_EQ(ValueOf(Y[3]), 0u);
  for (const bool Inverse : {false, true}) {
    // S3 maps 0 to 0, so its inverse also maps 0 to 0 and both directions must leave the words
    // zero.
    Calls<K>::SBox(this->Access, 3, Inverse, Zero, Y);  // S3(0) = 0
    for (int j = 0; j < 4; ++j) EXPECT_EQ(ValueOf(Y[j]), 0u);
  }
  const Word32 One[4] = {W(1), W(0), W(0), W(0)};  // S0(1) = 8 at position 0
  // Position 0 gets S0(1) = 8 = binary 1000, which is only bit 0 of word 3; positions 1 to 31
  // still hold 0 and give 3, which sets bits 1 to 31 of words 0 and 1, hence 0xFFFFFFFE.
  Calls<K>::SBox(this->Access, 0, false, One, Y);
  EXPECT_EQ(ValueOf(Y[0]), 0xFFFFFFFEu);
  EXPECT_EQ(ValueOf(Y[1]), 0xFFFFFFFEu);
  EXPECT_EQ(ValueOf(Y[2]), 0u);
  EXPECT_EQ(ValueOf(Y[3]), 1u);
}

// Called here only with counts from 1 to 22.
std::uint32_t Rotl(std::uint32_t v, int n) {
  return v << n | v >> (32 - n);
}

// Serpent's linear transformation written natively, as the reference.
void NativeLinearTransform(std::uint32_t (&x)[4]) {
  x[0] = Rotl(x[0], 13);
  x[2] = Rotl(x[2], 3);
  x[1] ^= x[0] ^ x[2];
  // The terms x[0] << 3 and x[1] << 7 below are plain shifts, not rotations, and they use words
  // that were already rotated in the steps before.
  x[3] ^= x[2] ^ (x[0] << 3);
  x[1] = Rotl(x[1], 1);
  x[3] = Rotl(x[3], 7);
  x[0] ^= x[1] ^ x[3];
  x[2] ^= x[3] ^ (x[1] << 7);
  x[0] = Rotl(x[0], 5);
  x[2] = Rotl(x[2], 22);
}

std::uint32_t Rotr(std::uint32_t v, int n) {
  return v >> n | v << (32 - n);
}

// Its inverse, natively: the steps undone in reverse order.
void NativeInverseLinearTransform(std::uint32_t (&x)[4]) {
  // Each XOR step can be undone by repeating it, because the two words it reads are back to the
  // values they had when the forward step ran; for example, x[1] and x[3] still hold their rotated
  // values when x[2] is corrected.
  x[2] = Rotr(x[2], 22);
  x[0] = Rotr(x[0], 5);
  x[2] ^= x[3] ^ (x[1] << 7);
  x[0] ^= x[1] ^ x[3];
  x[3] = Rotr(x[3], 7);
  x[1] = Rotr(x[1], 1);
  x[3] ^= x[2] ^ (x[0] << 3);
  x[1] ^= x[0] ^ x[2];
  x[2] = Rotr(x[2], 3);
  x[0] = Rotr(x[0], 13);
}

TYPED_TEST(Networks, LinearTransformOfTheLowestBit) {
  using K = typename TestFixture::K;
  // Traced natively: x0 = 1 rotated by 13 is 0x2000, x1 becomes 0x2000 and x3 becomes 0x10000,
  // which rotate to 0x4000 and 0x800000; x0 becomes 0x806000 and then 0x100C0000, and x2 becomes
  // 0xA00000 (bits 21 and 23), which rotated by 22 lands on bits 11 and 13, giving 0x2800.
  Word32 X[4] = {W(1), W(0), W(0), W(0)};
  Calls<K>::LinearTransform(this->Access, X);
  EXPECT_EQ(ValueOf(X[0]), 0x100C0000u);
  EXPECT_EQ(ValueOf(X[1]), 0x00004000u);
  EXPECT_EQ(ValueOf(X[2]), 0x00002800u);
  EXPECT_EQ(ValueOf(X[3]), 0x00800000u);
  // The inverse must bring the four words back to the single bit.
  Calls<K>::InverseLinearTransform(this->Access, X);
  EXPECT_EQ(ValueOf(X[0]), 1u);
  EXPECT_EQ(ValueOf(X[1]), 0u);
  EXPECT_EQ(ValueOf(X[2]), 0u);
  EXPECT_EQ(ValueOf(X[3]), 0u);

  // Both transforms are linear: zero words stay zero each way, not only
  // after the round trip.
  Word32 Zero[4] = {W(0), W(0), W(0), W(0)};
  Calls<K>::LinearTransform(this->Access, Zero);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(ValueOf(Zero[j]), 0u) << "forward, word " << j;
  Calls<K>::InverseLinearTransform(this->Access, Zero);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(ValueOf(Zero[j]), 0u);
}

TYPED_TEST(Networks, LinearTransformsMatchTheNativeFormAndUndoEachOther) {
  using K = typename TestFixture::K;
  std::mt19937 Random(5);
  // Each round runs four checks: the kernel's forward transform matches the native one, its
  // inverse undoes it, the kernel's inverse of Start matches the native inverse, and the forward
  // transform undoes that.
  for (int Round = 0; Round < 20; ++Round) {
    std::uint32_t x[4];
    for (auto& v : x) v = static_cast<std::uint32_t>(Random());
    const Word32 Start[4] = {W(x[0]), W(x[1]), W(x[2]), W(x[3])};
    // X is a copy, so Start stays unchanged for the comparisons after the round trips.
    Word32 X[4] = {Start[0], Start[1], Start[2], Start[3]};
    Calls<K>::LinearTransform(this->Access, X);
    NativeLinearTransform(x);
    for (int j = 0; j < 4; ++j) ASSERT_EQ(ValueOf(X[j]), x[j]) << "word " << j;
    Calls<K>::InverseLinearTransform(this->Access, X);
    for (int j = 0; j < 4; ++j) ASSERT_EQ(X[j], Start[j]);
    // X equals Start again at this point, so this applies the inverse to the original words.
    Calls<K>::InverseLinearTransform(this->Access, X);
    std::uint32_t y[4] = {ValueOf(Start[0]), ValueOf(Start[1]), ValueOf(Start[2]),
                          ValueOf(Start[3])};
    NativeInverseLinearTransform(y);
    for (int j = 0; j < 4; ++j) ASSERT_EQ(ValueOf(X[j]), y[j]) << "inverse, word " << j;
    Calls<K>::LinearTransform(this->Access, X);
    for (int j = 0; j < 4; ++j) ASSERT_EQ(X[j], Start[j]);
  }
}

}  // namespace
