// Serpent's key schedule on the SubkeyTable: entries 0 to 7 hold the prekey
// words, entries 8 to 139 the 33 round keys; round key k (its "row") occupies
// entries 4k + 8 to 4k + 11.

// Fills the SubkeyTable from Length bits of KeyWords and returns a copy of it.
// A length outside 0 to 256 returns a one-element array holding the zero word
// and leaves the table as it was.
template <class K>
std::vector<Word32> clsSerpent::ExpandKey(const Word32 (&KeyWords)[8], std::int16_t Length) {
  if (Length > 256 || Length < 0) {
    Word32 Zero;
    WordFromByte(Zero, 0);
    return std::vector<Word32>(1, Zero);
  }
  const int n = (Length + 31) / 32;

  // Prekey words: key words in reverse order, each with its bytes reversed.
  for (int i = 0; i <= n - 1; ++i) SubkeyTable[i] = SwapBytesWord<K>(KeyWords[n - 1 - i]);

  // A short key is extended by a single 1 bit above its last bit.
  if (Length < 256) {
    for (int i = n; i <= 7; ++i) WordFromByte(SubkeyTable[i], 0);
    const int i = Length / 32;
    const auto s = static_cast<std::int16_t>(Length % 32);
    Word32 One;
    WordFromByte(One, 1);
    const Word32 Bit = ShiftLeftWord<K>(One, s);
    const Word32 Mask = SubtractWord<K>(Bit, One);
    SubkeyTable[i] = OrWord<K>(AndWord<K>(SubkeyTable[i], Mask), Bit);
  }

  // w(i) = (w(i-8) ^ w(i-5) ^ w(i-3) ^ w(i-1) ^ 0x9E3779B9 ^ i) rotated left by
  // 11, the prekey words being w(-8) to w(-1).
  Word32 Phi;
  WordFromBytes(Phi, 0x9E, 0x37, 0x79, 0xB9);
  for (int i = 0; i <= 131; ++i) {
    Word32 Index;
    WordFromByte(Index, static_cast<std::uint8_t>(i));
    Word32 t = XorWord<K>(SubkeyTable[i], SubkeyTable[i + 3]);
    t = XorWord<K>(t, SubkeyTable[i + 5]);
    t = XorWord<K>(t, SubkeyTable[i + 7]);
    t = XorWord<K>(t, Phi);
    t = XorWord<K>(t, Index);
    SubkeyTable[i + 8] = OrWord<K>(ShiftLeftWord<K>(t, 11), ShiftRightWord<K>(t, 21));
  }

  // Round key k is the S-box with number (3 - k) mod 8 applied to its words.
  for (std::int16_t k = 0; k <= 32; ++k) {
    Word32 A[4], B[4];
    GetSubkeyWords<K>(k, A[0], A[1], A[2], A[3]);
    SBox<K>((11 - k % 8) % 8, false, A, B);
    PutSubkeyWords<K>(k, B[0], B[1], B[2], B[3]);
  }
  return std::vector<Word32>(std::begin(SubkeyTable), std::end(SubkeyTable));
}

template <class K>
void clsSerpent::GetSubkeyWords(std::int16_t Row, Word32& W0, Word32& W1, Word32& W2, Word32& W3) {
  CopyWord<K>(SubkeyTable[4 * Row + 8], W0);
  CopyWord<K>(SubkeyTable[4 * Row + 9], W1);
  CopyWord<K>(SubkeyTable[4 * Row + 10], W2);
  CopyWord<K>(SubkeyTable[4 * Row + 11], W3);
}

template <class K>
void clsSerpent::PutSubkeyWords(std::int16_t Row, const Word32& W0, const Word32& W1,
                                const Word32& W2, const Word32& W3) {
  CopyWord<K>(W0, SubkeyTable[4 * Row + 8]);
  CopyWord<K>(W1, SubkeyTable[4 * Row + 9]);
  CopyWord<K>(W2, SubkeyTable[4 * Row + 10]);
  CopyWord<K>(W3, SubkeyTable[4 * Row + 11]);
}
