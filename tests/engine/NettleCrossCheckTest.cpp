// The block cipher and the key schedule against nettle's Serpent, an
// independent implementation. The engine's byte convention: reverse the order
// of the 4-byte groups of key and block (bytes inside a group keep their
// order), encrypt with nettle (little-endian), reverse the groups of the
// result.

#include <nettle/serpent.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/KernelCalls.h"

namespace {

using Block = std::array<std::uint8_t, 16>;
using Key = std::array<std::uint8_t, 32>;

// Reverses the order of the 4-byte groups.
template <std::size_t N>
std::array<std::uint8_t, N> ReverseGroups(const std::array<std::uint8_t, N>& Bytes) {
  std::array<std::uint8_t, N> Result{};
  for (std::size_t g = 0; g < N / 4; ++g) {
    std::copy_n(Bytes.begin() + 4 * g, 4, Result.begin() + (N - 4 - 4 * g));
  }
  return Result;
}

template <std::size_t N>
std::array<std::uint8_t, N> ReverseAllBytes(const std::array<std::uint8_t, N>& Bytes) {
  std::array<std::uint8_t, N> Result = Bytes;
  std::reverse(Result.begin(), Result.end());
  return Result;
}

Block NettleEncrypt(const Key& K, const Block& Plain) {
  serpent_ctx Context;
  serpent256_set_key(&Context, K.data());
  Block Cipher{};
  serpent_encrypt(&Context, Cipher.size(), Cipher.data(), Plain.data());
  return Cipher;
}

Block NettleDecrypt(const Key& K, const Block& Cipher) {
  serpent_ctx Context;
  serpent256_set_key(&Context, K.data());
  Block Plain{};
  serpent_decrypt(&Context, Plain.size(), Plain.data(), Cipher.data());
  return Plain;
}

std::string TextOf(const Key& K) {
  return std::string(K.begin(), K.end());
}

Block128 BlockOf(const Block& Bytes) {
  Block128 Result{};
  for (int i = 0; i < 16; ++i) Result.Words[i / 4].Bytes[i % 4] = Bytes[i];
  return Result;
}

Block BytesOf(const Block128& Words) {
  Block Result{};
  for (int i = 0; i < 16; ++i) Result[i] = Words.Words[i / 4].Bytes[i % 4];
  return Result;
}

template <class T>
class NettleCrossCheck : public KernelTest<T> {};
TYPED_TEST_SUITE(NettleCrossCheck, AllKernels, KernelNames);

// Random keys and blocks (fixed seed): round keys, encryption and decryption.
TYPED_TEST(NettleCrossCheck, MatchesNettleOnRandomKeysAndBlocks) {
  std::mt19937 Random(20240611);
  std::uniform_int_distribution<int> Byte(0, 255);
  for (int Case = 0; Case < 200; ++Case) {
    Key KeyBytes{};
    Block Plain{};
    for (auto& b : KeyBytes) b = static_cast<std::uint8_t>(Byte(Random));
    for (auto& b : Plain) b = static_cast<std::uint8_t>(Byte(Random));
    const Key NettleKey = ReverseGroups(KeyBytes);

    this->Access.SetKey(TextOf(KeyBytes));
    serpent_ctx Context;
    serpent256_set_key(&Context, NettleKey.data());
    for (int k = 0; k < 33; ++k) {
      for (int j = 0; j < 4; ++j) {
        ASSERT_EQ(ValueOf(this->Access.SubkeyTable()[4 * k + 8 + j]), Context.keys[k][j])
            << "case " << Case << ", round key " << k << " word " << j;
      }
    }

    const Block Expected = ReverseGroups(NettleEncrypt(NettleKey, ReverseGroups(Plain)));
    Block128 Output{};
    Calls<typename TestFixture::K>::EncryptBlock(this->Access, BlockOf(Plain), Output);
    ASSERT_EQ(BytesOf(Output), Expected) << "case " << Case;

    Block128 Back{};
    Calls<typename TestFixture::K>::DecryptBlock(this->Access, Output, Back);
    ASSERT_EQ(BytesOf(Back), Plain) << "case " << Case;

    // Decryption of an arbitrary block agrees with nettle as well.
    const Block Decrypted = ReverseGroups(NettleDecrypt(NettleKey, ReverseGroups(Plain)));
    Calls<typename TestFixture::K>::DecryptBlock(this->Access, BlockOf(Plain), Back);
    ASSERT_EQ(BytesOf(Back), Decrypted) << "case " << Case;
  }
}

// The published vector: 256-bit zero key, zero block, ciphertext
// 49672BA8 98D98DF9 50191804 45491089 in the little-endian convention; the
// engine stores its four groups in reverse order.
TYPED_TEST(NettleCrossCheck, ZeroKeyZeroBlockGivesPublishedVector) {
  const Block Published = {0x49, 0x67, 0x2B, 0xA8, 0x98, 0xD9, 0x8D, 0xF9,
                           0x50, 0x19, 0x18, 0x04, 0x45, 0x49, 0x10, 0x89};
  ASSERT_EQ(NettleEncrypt(Key{}, Block{}), Published);
  this->Access.SetKey("");
  Block128 Output{};
  Calls<typename TestFixture::K>::EncryptBlock(this->Access, Block128{}, Output);
  EXPECT_EQ(BytesOf(Output), ReverseGroups(Published));
}

template <std::size_t N>
std::array<std::uint8_t, N> ReverseInsideGroups(const std::array<std::uint8_t, N>& Bytes) {
  return ReverseAllBytes(ReverseGroups(Bytes));
}

// Leaving out either group reversal, or reversing the bytes inside the groups
// too, gives other bytes: the convention is neither of the usual ones. Each
// other convention is also pinned exactly: it is what the engine gives when
// the bytes it is handed are rearranged to cancel the difference.
TEST(NettleByteConvention, OnlyTheGroupReversalMatches) {
  Key KeyBytes{};
  Block Plain{};
  for (int i = 0; i < 32; ++i) KeyBytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  for (int i = 0; i < 16; ++i) Plain[i] = static_cast<std::uint8_t>(i * 13 + 5);
  clsSerpent Engine;
  clsSerpentTestAccess Access(Engine);
  const auto Ours = [&Access](const Key& K, const Block& P) {
    Access.SetKey(TextOf(K));
    Block128 Output{};
    Access.EncryptBlock(BlockOf(P), Output);
    return BytesOf(Output);
  };
  const Block Result = Ours(KeyBytes, Plain);

  EXPECT_EQ(Result, ReverseGroups(NettleEncrypt(ReverseGroups(KeyBytes), ReverseGroups(Plain))));
  EXPECT_NE(Result, ReverseGroups(NettleEncrypt(KeyBytes, ReverseGroups(Plain))));
  EXPECT_EQ(Ours(ReverseGroups(KeyBytes), Plain),
            ReverseGroups(NettleEncrypt(KeyBytes, ReverseGroups(Plain))));
  EXPECT_NE(Result, ReverseGroups(NettleEncrypt(ReverseGroups(KeyBytes), Plain)));
  EXPECT_EQ(Ours(KeyBytes, ReverseGroups(Plain)),
            ReverseGroups(NettleEncrypt(ReverseGroups(KeyBytes), Plain)));
  EXPECT_NE(Result, NettleEncrypt(ReverseGroups(KeyBytes), ReverseGroups(Plain)));
  EXPECT_EQ(ReverseGroups(Result), NettleEncrypt(ReverseGroups(KeyBytes), ReverseGroups(Plain)));
  EXPECT_NE(Result, NettleEncrypt(KeyBytes, Plain));
  EXPECT_EQ(ReverseGroups(Ours(ReverseGroups(KeyBytes), ReverseGroups(Plain))),
            NettleEncrypt(KeyBytes, Plain));
  EXPECT_NE(Result,
            ReverseAllBytes(NettleEncrypt(ReverseAllBytes(KeyBytes), ReverseAllBytes(Plain))));
  EXPECT_EQ(ReverseInsideGroups(Ours(ReverseInsideGroups(KeyBytes), ReverseInsideGroups(Plain))),
            ReverseAllBytes(NettleEncrypt(ReverseAllBytes(KeyBytes), ReverseAllBytes(Plain))));
}

}  // namespace
