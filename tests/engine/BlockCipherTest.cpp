// EncryptBlock, DecryptBlock and MixSubkey beyond the nettle cross-check.

#include <random>
#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/KernelCalls.h"
#include "tests/support/NettleEcb.h"

namespace {

// Typed fixture over KernelTest, so each test below runs once per kernel tag and is skipped when
// the processor cannot run that kernel.
template <class T>
class BlockCipher : public KernelTest<T> {};
// KernelNames turns each tag into a suffix such as "Portable", so a failure names the kernel that
// produced it.
TYPED_TEST_SUITE(BlockCipher, AllKernels, KernelNames);

// Takes four successive draws, so the generator advances by four per block; with the fixed seeds
// below, every run draws the same blocks.
Block128 RandomBlock(std::mt19937& Random) {
  return Block128{{W(Random()), W(Random()), W(Random()), W(Random())}};
}

// Compares through the header's operator== on Word32, which compares numeric values, and stops at
// the first differing word.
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
    // Random entries replace any key schedule, so inversion is shown not to depend on how a
    // schedule is built.
    for (auto& Entry : this->Access.SubkeyTable()) Entry = W(Random());
    const Block128 Plain = RandomBlock(Random);
    Block128 Cipher{}, Back{};
    Calls<K>::EncryptBlock(this->Access, Plain, Cipher);
    // A copying kernel would pass both round trips below, so the ciphertext must first differ from
    // the plaintext.
    EXPECT_FALSE(Same(Cipher, Plain));
    Calls<K>::DecryptBlock(this->Access, Cipher, Back);
    EXPECT_TRUE(Same(Back, Plain));
    // The reverse order, decrypt then encrypt, must also restore the block, so each operation
    // inverts the other from both sides.
    Calls<K>::DecryptBlock(this->Access, Plain, Cipher);
    Calls<K>::EncryptBlock(this->Access, Cipher, Back);
    EXPECT_TRUE(Same(Back, Plain));
  }
}

TYPED_TEST(BlockCipher, SameBlockAsInputAndOutputAndNoCarryOver) {
  using K = typename TestFixture::K;
  this->Access.SetKey("in place");
  std::mt19937 Random(19);
  const Block128 Plain = RandomBlock(Random);
  Block128 Separate{};
  Calls<K>::EncryptBlock(this->Access, Plain, Separate);
  Block128 Again{};
  // A second call with the same input must match the first, so nothing left by an earlier call
  // changes the result.
  Calls<K>::EncryptBlock(this->Access, Plain, Again);
  EXPECT_TRUE(Same(Again, Separate));

  Block128 InPlace = Plain;
  // Input and output are one object here; a kernel that wrote an output word before reading every
  // input word it still needed would differ from Separate.
  Calls<K>::EncryptBlock(this->Access, InPlace, InPlace);
  EXPECT_TRUE(Same(InPlace, Separate));
  Calls<K>::DecryptBlock(this->Access, InPlace, InPlace);
  EXPECT_TRUE(Same(InPlace, Plain));
}

TYPED_TEST(BlockCipher, MixSubkeyXorsTheRowsWords) {
  using K = typename TestFixture::K;
  for (int i = 0; i < 140; ++i) {
    // Entry i holds byte i in each of its four bytes, so entry 28 is 0x1C1C1C1C and a result shows
    // which entries were mixed in.
    this->Access.SubkeyTable()[i] = W(0x01010101u * static_cast<std::uint32_t>(i));
  }
  Word32 X[4] = {W(0xFFFFFFFF), W(0), W(0x0F0F0F0F), W(0x12345678)};
  Calls<K>::MixSubkey(this->Access, 5, X);  // entries 28 to 31
  // 0xFFFFFFFF ^ 0x1C1C1C1C is 0xE3E3E3E3, every bit of entry 28 flipped.
  EXPECT_EQ(ValueOf(X[0]), 0xFFFFFFFFu ^ 0x1C1C1C1Cu);
  // X[1] starts at zero, so it must come out as entry 29 unchanged: a plain XOR with nothing else
  // applied.
  EXPECT_EQ(ValueOf(X[1]), 0x1D1D1D1Du);
  EXPECT_EQ(ValueOf(X[2]), 0x0F0F0F0Fu ^ 0x1E1E1E1Eu);
  EXPECT_EQ(ValueOf(X[3]), 0x12345678u ^ 0x1F1F1F1Fu);
}

// Every kernel gives nettle's bytes through the public methods as well.
TYPED_TEST(BlockCipher, KernelsGiveNettlesBytesOnWholeTexts) {
  std::string Text;
  for (int i = 0; i < 200; ++i) Text.push_back(static_cast<char>(i * 31 + 7));
  // EncryptString pads with zero bytes to whole blocks, so the 200-byte text becomes 208 bytes (13
  // blocks), and nettle is given those same bytes.
  const std::string Padded = Text + std::string(8, '\0');
  const std::string Expected = NettleEcb("agreement", Padded, false);
  EXPECT_EQ(this->Engine.EncryptString(Text, "agreement", false), Expected);
  // DecryptString replaces the text it is given, so it gets a copy.
  std::string Cipher = Expected;
  EXPECT_EQ(this->Engine.DecryptString(Cipher, "agreement", false), Padded);
  // Decrypting the padded plaintext as if it were ciphertext checks the decryption path against
  // nettle's on data that no encryption produced.
  std::string Other = Padded;
  EXPECT_EQ(this->Engine.DecryptString(Other, "agreement", false),
            NettleEcb("agreement", Padded, true));
}

// N blocks side by side (2, 3 and 4) give each block exactly what it gets
// alone, under real round keys and under arbitrary table contents, in either
// order and with the outputs written over the inputs; the matrix is left as
// the last block's last word operation leaves it.
template <class K, int N>
void CheckGroupsGiveEachBlockItsSingleResult(clsSerpentTestAccess& Access) {
  // Seeding with N gives the 2-, 3- and 4-block runs different keys and blocks.
  std::mt19937 Random(23 + N);
  for (int Round = 0; Round < 8; ++Round) {
    // Even rounds use a real 32-byte key, odd rounds random table contents.
    if (Round % 2 == 0) {
      std::string Key(32, '\0');
      for (char& c : Key) c = static_cast<char>(Random());
      Access.SetKey(Key);
    } else {
      for (auto& Entry : Access.SubkeyTable()) Entry = W(Random());
    }
    Block128 Blocks[N];
    for (Block128& Block : Blocks) Block = RandomBlock(Random);
    for (const bool Decrypting : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << N << " blocks, round " << Round << (Decrypting ? " decrypt" : " encrypt"));
      const auto Single = [&](const Block128& In, Block128& Out) {
        if (Decrypting) {
          Calls<K>::DecryptBlock(Access, In, Out);
        } else {
          Calls<K>::EncryptBlock(Access, In, Out);
        }
      };
      const auto Group = [&](const Block128* In, Block128* Out) {
        if (Decrypting) {
          Calls<K>::DecryptBlocks(Access, N, In, Out);
        } else {
          Calls<K>::EncryptBlocks(Access, N, In, Out);
        }
      };
      Block128 Expected[N];
      // Expected results come from single-block calls made first, so the matrix state recorded
      // next is the one the last single call left.
      for (int i = 0; i < N; ++i) Single(Blocks[i], Expected[i]);
      // BitMatrix's 128 bytes and the 8 ByteBits bytes go into one vector, so a single EXPECT_EQ
      // compares all of the leftover state.
      std::vector<std::uint8_t> MatrixAfterSingle(&Access.BitMatrix()[0][0],
                                                  &Access.BitMatrix()[0][0] + 128);
      MatrixAfterSingle.insert(MatrixAfterSingle.end(), Access.ByteBits(), Access.ByteBits() + 8);

      Block128 Out[N];
      Group(Blocks, Out);
      for (int i = 0; i < N; ++i) EXPECT_TRUE(Same(Out[i], Expected[i])) << "block " << i;
      std::vector<std::uint8_t> MatrixAfterGroup(&Access.BitMatrix()[0][0],
                                                 &Access.BitMatrix()[0][0] + 128);
      MatrixAfterGroup.insert(MatrixAfterGroup.end(), Access.ByteBits(), Access.ByteBits() + 8);
      EXPECT_EQ(MatrixAfterGroup, MatrixAfterSingle);

      // With the inputs reversed, output i must hold the result of input N-1-i, so a group cannot
      // tie a result to a slot instead of to its input.
      Block128 Reversed[N];
      for (int i = 0; i < N; ++i) Reversed[i] = Blocks[N - 1 - i];
      Group(Reversed, Out);
      for (int i = 0; i < N; ++i) EXPECT_TRUE(Same(Out[i], Expected[N - 1 - i])) << "block " << i;

      // In place, each output overwriting the next block's input.
      Block128 Shared[N + 1];
      for (int i = 0; i < N; ++i) Shared[i] = Blocks[i];
      // Out is In shifted by one, so writing Out[i] overwrites In[i+1]; the group must have read
      // each input before writing over it.
      Group(Shared, Shared + 1);
      for (int i = 0; i < N; ++i)
        EXPECT_TRUE(Same(Shared[i + 1], Expected[i])) << "in place, block " << i;
    }
  }
}

TYPED_TEST(BlockCipher, GroupsGiveEachBlockItsSingleResult) {
  using K = typename TestFixture::K;
  CheckGroupsGiveEachBlockItsSingleResult<K, 2>(this->Access);
  CheckGroupsGiveEachBlockItsSingleResult<K, 3>(this->Access);
  CheckGroupsGiveEachBlockItsSingleResult<K, 4>(this->Access);
}

// EncryptString and DecryptString give every block what the single-block
// operations give it, for odd and even block counts; a partial last block
// (decryption) keeps the previous block's bytes past the text's end, whether
// it is decrypted alone or as part of a group.
TYPED_TEST(BlockCipher, WholeTextsAreTheirBlocksOneByOne) {
  using K = typename TestFixture::K;
  auto& Access = this->Access;
  std::mt19937 Random(29);
  std::string Source(80, '\0');
  for (char& c : Source) c = static_cast<char>(Random());
  const std::string Key = "one by one";
  // Copies at most 16 bytes, byte i into word i/4 at position i%4, and stops at the text's end;
  // bytes past the end keep what the block held before.
  const auto ToBlock = [](const std::string& Text, std::size_t Offset, Block128& Block) {
    for (std::size_t i = 0; i < 16 && Offset + i < Text.size(); ++i) {
      Block.Words[i / 4].Bytes[i % 4] = static_cast<std::uint8_t>(Text[Offset + i]);
    }
  };
  // Stops at the text's end, so a partial last block writes only its first bytes.
  const auto FromBlock = [](const Block128& Block, std::string& Text, std::size_t Offset) {
    for (std::size_t i = 0; i < 16 && Offset + i < Text.size(); ++i) {
      Text[Offset + i] = static_cast<char>(Block.Words[i / 4].Bytes[i % 4]);
    }
  };

  // One to five whole blocks cover both odd and even block counts.
  for (std::size_t Blocks = 1; Blocks <= 5; ++Blocks) {
    const std::string Text = Source.substr(0, 16 * Blocks);
    const std::string Result = this->Engine.EncryptString(Text, Key, false);
    // Gives the single-block calls the same key that EncryptString used.
    Access.SetKey(Key);
    std::string Expected(Text.size(), '\0');
    for (std::size_t Offset = 0; Offset < Text.size(); Offset += 16) {
      Block128 In{}, Out{};
      ToBlock(Text, Offset, In);
      Calls<K>::EncryptBlock(Access, In, Out);
      FromBlock(Out, Expected, Offset);
    }
    EXPECT_EQ(Result, Expected) << Blocks << " blocks";
  }

  // Lengths step by 8, so every other length ends in half a block; for 24, the second block takes
  // cipher bytes 16 to 23 and keeps bytes 8 to 15 from the first block.
  for (std::size_t Length = 16; Length <= 80; Length += 8) {
    std::string Text = Source.substr(0, Length);
    // DecryptString replaces Text, so the ciphertext is kept separately.
    const std::string Cipher = Text;
    const std::string Result = this->Engine.DecryptString(Text, Key, false);
    Access.SetKey(Key);
    std::string Expected(Length, '\0');
    Block128 In{}, Out{};  // carried over from block to block, as the rule for a partial block says
    for (std::size_t Offset = 0; Offset < Length; Offset += 16) {
      ToBlock(Cipher, Offset, In);
      Calls<K>::DecryptBlock(Access, In, Out);
      FromBlock(Out, Expected, Offset);
    }
    EXPECT_EQ(Result, Expected) << Length << " characters";
  }
}

}  // namespace
