// SetKey, ExpandKey (all lengths, including the short-key branch and the
// out-of-range result), GetSubkeyWords and PutSubkeyWords.

#include <nettle/serpent.h>

#include <random>

#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/KernelCalls.h"

namespace {

// Each test runs against the Access member and kernel type K that KernelTest<T> supplies, so
// Calls<K> reaches one kernel's compiled operations.
template <class T>
class KeySchedule : public KernelTest<T> {};
// Instantiates every test in this suite once for each type in AllKernels, named in the output by
// KernelNames.
TYPED_TEST_SUITE(KeySchedule, AllKernels, KernelNames);

// Copies the subkey table as plain numbers, so two tables compare with EXPECT_EQ and print
// readably when they differ.
std::vector<std::uint32_t> Table(clsSerpentTestAccess& Access) {
  std::vector<std::uint32_t> Values;
  for (const Word32& Entry : Access.SubkeyTable()) Values.push_back(ValueOf(Entry));
  return Values;
}

// Key word j holds key bytes 4j to 4j + 3 in memory order.
void KeyWordsOf(const std::string& Key, Word32 (&KeyWords)[8]) {
  // Bytes past the key's end become 0, and bytes past 32 are never read. For example, "copy" fills
  // word 0 with 'c','o','p','y' and words 1 to 7 with zeros.
  for (int b = 0; b < 32; ++b) {
    KeyWords[b / 4].Bytes[b % 4] =
        b < static_cast<int>(Key.size()) ? static_cast<std::uint8_t>(Key[b]) : 0;
  }
}

// Little-endian 32-bit number of four bytes.
std::uint32_t LittleEndian(const std::string& Key, int First) {
  std::uint32_t v = 0;
  // The loop runs from the highest byte down, so Key[First] ends in the low 8 bits. Bytes 01 02 03
  // 04 give 0x04030201, and bytes beyond the key read as 0.
  for (int b = 3; b >= 0; --b) {
    const int i = First + b;
    v = v << 8 | (i < static_cast<int>(Key.size()) ? static_cast<std::uint8_t>(Key[i]) : 0u);
  }
  return v;
}

TYPED_TEST(KeySchedule, PrekeyWordsAreTheGroupReversedKeyReadLittleEndian) {
  const std::string Key = "Quenmire key text, 32 characters";
  ASSERT_EQ(Key.size(), 32u);
  this->Access.SetKey(Key);
  // Entry i holds group 7 - i of the key. Entry 0 is characters 28 to 31 and entry 7 is characters
  // 0 to 3, each read little-endian.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(ValueOf(this->Access.SubkeyTable()[i]), LittleEndian(Key, 4 * (7 - i)))
        << "entry " << i;
  }
}

TYPED_TEST(KeySchedule, KeyTextsAreZeroFilledAndCutTo32Characters) {
  this->Access.SetKey("");
  const auto Empty = Table(this->Access);
  // The empty key and 32 NUL characters must give the same table, which shows the empty key is
  // zero-filled rather than treated as a shorter length.
  this->Access.SetKey(std::string(32, '\0'));
  EXPECT_EQ(Table(this->Access), Empty);

  const std::string Long = "abcdefghijklmnopqrstuvwxyz012345";
  // Long is exactly 32 characters, so whatever follows it must leave the table unchanged.
  this->Access.SetKey(Long + "more");
  const auto Cut = Table(this->Access);
  this->Access.SetKey(Long + "other");
  EXPECT_EQ(Table(this->Access), Cut);
  this->Access.SetKey(Long);
  EXPECT_EQ(Table(this->Access), Cut);
  // If SetKey ignored its input, every equality above would pass trivially; this check rules that
  // out.
  EXPECT_NE(Cut, Empty);
}

// 16 characters fill key words 4 to 7 of a 256-bit key (never the 1-bit
// padding of a 128-bit key).
TYPED_TEST(KeySchedule, SixteenCharactersAreA256BitKeyNotA128BitOne) {
  const std::string Key = "sixteen chars!!!";
  this->Access.SetKey(Key);
  // The 16 characters are text groups 0 to 3, which land in entries 7 to 4, so entries 0 to 3 stay
  // zero.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ValueOf(this->Access.SubkeyTable()[i]), 0u) << i;

  std::uint8_t Nettle256[32] = {};
  // Group reversal of the 32 key bytes: groups 0 to 3 of the text become
  // groups 7 to 4 of the little-endian key.
  for (int g = 0; g < 4; ++g) {
    for (int b = 0; b < 4; ++b)
      Nettle256[4 * (7 - g) + b] = static_cast<std::uint8_t>(Key[4 * g + b]);
  }
  serpent_ctx Context;
  serpent256_set_key(&Context, Nettle256);
  serpent_ctx Short;
  std::uint8_t Nettle128[16];
  // The 128-bit nettle key takes the same 16 nonzero bytes. If the engine padded 16 characters
  // like a 128-bit key, its round keys would equal Short's.
  for (int i = 0; i < 16; ++i) Nettle128[i] = Nettle256[16 + i];
  serpent128_set_key(&Short, Nettle128);
  bool DiffersFrom128 = false;
  for (int k = 0; k < 33; ++k) {
    for (int j = 0; j < 4; ++j) {
      // Round key k, word j sits at entry 4k + 8 + j. Entries 0 to 7 hold the prekey, and the 33
      // round keys fill entries 8 to 139.
      const std::uint32_t Ours = ValueOf(this->Access.SubkeyTable()[4 * k + 8 + j]);
      EXPECT_EQ(Ours, Context.keys[k][j]);
      DiffersFrom128 = DiffersFrom128 || Ours != Short.keys[k][j];
    }
  }
  // At least one word must differ from the 128-bit schedule, otherwise the two schedules could not
  // be told apart.
  EXPECT_TRUE(DiffersFrom128);
}

TYPED_TEST(KeySchedule, OutOfRangeLengthReturnsOneZeroWordAndKeepsTheTable) {
  using K = typename TestFixture::K;
  this->Access.SetKey("some key");
  const auto Before = Table(this->Access);
  Word32 KeyWords[8];
  KeyWordsOf("another key", KeyWords);
  // The lengths cover values above 256, below 0 and both int16 extremes. Each must return one zero
  // word and leave the table as SetKey("some key") set it.
  for (const int Length : {257, -1, 32767, -32768}) {
    const std::vector<Word32> Result =
        Calls<K>::ExpandKey(this->Access, KeyWords, static_cast<std::int16_t>(Length));
    ASSERT_EQ(Result.size(), 1u) << Length;
    EXPECT_EQ(ValueOf(Result[0]), 0u);
    EXPECT_EQ(Table(this->Access), Before) << Length;
  }
}

TYPED_TEST(KeySchedule, ExpandKeyReturnsACopyOfTheTable) {
  using K = typename TestFixture::K;
  Word32 KeyWords[8];
  KeyWordsOf("copy", KeyWords);
  // With length 256, the returned vector must hold all 140 entries, equal to the table the call
  // leaves behind.
  const std::vector<Word32> Result = Calls<K>::ExpandKey(this->Access, KeyWords, 256);
  ASSERT_EQ(Result.size(), 140u);
  std::vector<std::uint32_t> Values;
  for (const Word32& Entry : Result) Values.push_back(ValueOf(Entry));
  EXPECT_EQ(Values, Table(this->Access));
}

// Short lengths: key words n - 1 down to 0 (byte-reversed) enter entries 0
// to n - 1, the entries above are zero, and a single 1 bit follows the key.
TYPED_TEST(KeySchedule, ShortLengthsAppendASingleOneBit) {
  using K = typename TestFixture::K;
  Word32 KeyWords[8];
  // Each key word is distinct, A0B0C0D0 to A0B0C0D7, so every expected entry shows which key word
  // it came from.
  for (int i = 0; i < 8; ++i) KeyWords[i] = W(0xA0B0C0D0u + static_cast<std::uint32_t>(i));
  // Reverses the byte order of a number, so 0xA0B0C0D0 becomes 0xD0C0B0A0.
  const auto Reversed = [](std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  };
  struct Case {
    int Length;
    std::uint32_t Expected[8];
  };
  // Length 100 uses four words. Entry 3 keeps 100 - 96 = 4 low bits (mask 0xF) and gets the 1 bit
  // at bit 4 (0x10). Length 31 keeps bits 0 to 30 and sets bit 31, and length 32 puts the 1 in
  // entry 1.
  const Case Cases[] = {
      {128,
       {Reversed(0xA0B0C0D3), Reversed(0xA0B0C0D2), Reversed(0xA0B0C0D1), Reversed(0xA0B0C0D0), 1,
        0, 0, 0}},
      {100,
       {Reversed(0xA0B0C0D3), Reversed(0xA0B0C0D2), Reversed(0xA0B0C0D1),
        (Reversed(0xA0B0C0D0) & 0xFu) | 0x10u, 0, 0, 0, 0}},
      {0, {1, 0, 0, 0, 0, 0, 0, 0}},
      {31, {(Reversed(0xA0B0C0D0) & 0x7FFFFFFFu) | 0x80000000u, 0, 0, 0, 0, 0, 0, 0}},
      {32, {Reversed(0xA0B0C0D0), 1, 0, 0, 0, 0, 0, 0}},
      {255,
       {Reversed(0xA0B0C0D7), Reversed(0xA0B0C0D6), Reversed(0xA0B0C0D5), Reversed(0xA0B0C0D4),
        Reversed(0xA0B0C0D3), Reversed(0xA0B0C0D2), Reversed(0xA0B0C0D1),
        (Reversed(0xA0B0C0D0) & 0x7FFFFFFFu) | 0x80000000u}},
  };
  for (const Case& C : Cases) {
    // Filling the table with 0x55555555 first exposes any entry ExpandKey fails to write,
    // including entries that should be zero.
    for (auto& Entry : this->Access.SubkeyTable()) Entry = W(0x55555555);
    Calls<K>::ExpandKey(this->Access, KeyWords, static_cast<std::int16_t>(C.Length));
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(ValueOf(this->Access.SubkeyTable()[i]), C.Expected[i])
          << "length " << C.Length << ", entry " << i;
    }
  }
}

// A 128-bit length gives nettle's 128-bit schedule of the same words.
TYPED_TEST(KeySchedule, Length128MatchesNettles128BitSchedule) {
  using K = typename TestFixture::K;
  Word32 KeyWords[8];
  KeyWordsOf("0123456789abcdefFEDCBA9876543210", KeyWords);
  Calls<K>::ExpandKey(this->Access, KeyWords, 128);
  // Entries 0 to 3 hold key words 3 to 0 byte-reversed: little-endian
  // numbers of the key's groups 3, 2, 1, 0.
  std::uint8_t Nettle128[16];
  for (int g = 0; g < 4; ++g) {
    // Group g of Nettle128 takes key word 3 - g's bytes in memory order, which nettle reads
    // little-endian, the same numbers as entries 0 to 3.
    for (int b = 0; b < 4; ++b) Nettle128[4 * g + b] = KeyWords[3 - g].Bytes[b];
  }
  serpent_ctx Context;
  serpent128_set_key(&Context, Nettle128);
  for (int k = 0; k < 33; ++k) {
    for (int j = 0; j < 4; ++j) {
      ASSERT_EQ(ValueOf(this->Access.SubkeyTable()[4 * k + 8 + j]), Context.keys[k][j]) << k;
    }
  }
}

TYPED_TEST(KeySchedule, SubkeyRowsAddressEntries4kPlus8To4kPlus11) {
  using K = typename TestFixture::K;
  // Entry i holds i, so any value read back names the entry it came from.
  for (int i = 0; i < 140; ++i) this->Access.SubkeyTable()[i] = W(static_cast<std::uint32_t>(i));
  Word32 Row[4];
  // Row 32 is the last row, entries 4 × 32 + 8 = 136 to 139.
  Calls<K>::GetSubkeyWords(this->Access, 32, Row);
  EXPECT_EQ(ValueOf(Row[0]), 136u);
  EXPECT_EQ(ValueOf(Row[3]), 139u);
  const Word32 New[4] = {W(0xA), W(0xB), W(0xC), W(0xD)};
  Calls<K>::PutSubkeyWords(this->Access, 0, New);
  // Row 0 covers entries 8 to 11. Entries 7 and 12 must keep their values, which proves the write
  // stays inside the row.
  EXPECT_EQ(ValueOf(this->Access.SubkeyTable()[7]), 7u);
  EXPECT_EQ(ValueOf(this->Access.SubkeyTable()[8]), 0xAu);
  EXPECT_EQ(ValueOf(this->Access.SubkeyTable()[11]), 0xDu);
  EXPECT_EQ(ValueOf(this->Access.SubkeyTable()[12]), 12u);
}

}  // namespace
