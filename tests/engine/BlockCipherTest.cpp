// EncryptBlock, DecryptBlock and MixSubkey beyond the nettle cross-check.

#include <random>

#include "EngineTestSupport.h"

namespace {

template <class T>
class BlockCipher : public KernelTest<T> {};
TYPED_TEST_SUITE(BlockCipher, AllKernels, KernelNames);

Block128 RandomBlock(std::mt19937& Random) {
  return Block128{{W(Random()), W(Random()), W(Random()), W(Random())}};
}

bool Same(const Block128& A, const Block128& B) {
  for (int j = 0; j < 4; ++j) {
    if (!(A.Words[j] == B.Words[j])) return false;
  }
  return true;
}

// Whatever the SubkeyTable holds (not only a real schedule), decryption
// undoes encryption and the other way round.
TYPED_TEST(BlockCipher, DecryptUndoesEncryptForAnyTableContents) {
  using K = typename TestFixture::K;
  std::mt19937 Random(17);
  for (int Round = 0; Round < 4; ++Round) {
    for (auto& Entry : this->Access.SubkeyTable()) Entry = W(Random());
    const Block128 Plain = RandomBlock(Random);
    Block128 Cipher{}, Back{};
    this->Access.template EncryptBlock<K>(Plain, Cipher);
    EXPECT_FALSE(Same(Cipher, Plain));
    this->Access.template DecryptBlock<K>(Cipher, Back);
    EXPECT_TRUE(Same(Back, Plain));
    this->Access.template DecryptBlock<K>(Plain, Cipher);
    this->Access.template EncryptBlock<K>(Cipher, Back);
    EXPECT_TRUE(Same(Back, Plain));
  }
}

TYPED_TEST(BlockCipher, SameBlockAsInputAndOutputAndNoCarryOver) {
  using K = typename TestFixture::K;
  this->Access.SetKey("in place");
  std::mt19937 Random(19);
  const Block128 Plain = RandomBlock(Random);
  Block128 Separate{};
  this->Access.template EncryptBlock<K>(Plain, Separate);
  Block128 Again{};
  this->Access.template EncryptBlock<K>(Plain, Again);
  EXPECT_TRUE(Same(Again, Separate));

  Block128 InPlace = Plain;
  this->Access.template EncryptBlock<K>(InPlace, InPlace);
  EXPECT_TRUE(Same(InPlace, Separate));
  this->Access.template DecryptBlock<K>(InPlace, InPlace);
  EXPECT_TRUE(Same(InPlace, Plain));
}

TYPED_TEST(BlockCipher, MixSubkeyXorsTheRowsWords) {
  using K = typename TestFixture::K;
  for (int i = 0; i < 140; ++i) {
    this->Access.SubkeyTable()[i] = W(0x01010101u * static_cast<std::uint32_t>(i));
  }
  Word32 X[4] = {W(0xFFFFFFFF), W(0), W(0x0F0F0F0F), W(0x12345678)};
  this->Access.template MixSubkey<K>(5, X);  // entries 28 to 31
  EXPECT_EQ(ValueOf(X[0]), 0xFFFFFFFFu ^ 0x1C1C1C1Cu);
  EXPECT_EQ(ValueOf(X[1]), 0x1D1D1D1Du);
  EXPECT_EQ(ValueOf(X[2]), 0x0F0F0F0Fu ^ 0x1E1E1E1Eu);
  EXPECT_EQ(ValueOf(X[3]), 0x12345678u ^ 0x1F1F1F1Fu);
}

// Every kernel encrypts exactly like the portable one through the public
// methods as well.
TYPED_TEST(BlockCipher, KernelsAgreeOnWholeTexts) {
  std::string Text;
  for (int i = 0; i < 200; ++i) Text.push_back(static_cast<char>(i * 31 + 7));
  clsSerpent Portable;
  clsSerpentTestAccess(Portable).UsePortableKernel();
  const std::string Expected = Portable.EncryptString(Text, "agreement", false);
  EXPECT_EQ(this->Engine.EncryptString(Text, "agreement", false), Expected);
  std::string Cipher = Expected;
  EXPECT_EQ(this->Engine.DecryptString(Cipher, "agreement", false), Text + std::string(8, '\0'));
}

}  // namespace
