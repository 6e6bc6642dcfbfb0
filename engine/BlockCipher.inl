// Encryption and decryption of blocks: 32 rounds of key mixing, an S-box
// network and the linear transformation (the last round mixes a second round
// key instead). The state words enter and leave in reverse order, each with
// its bytes reversed, which fixes the byte convention of the stored blocks.
//
// The rounds are written once, for N blocks side by side: the state words are
// the kernel's hand-off form for one block (K::Word), or for N blocks
// WordLanes of those, two blocks to a K::Pair where the kernel has one; every
// word operation of the rounds is done for each lane in turn. A single
// block's chain of dependent matrix operations leaves most of the processor
// idle; several independent chains keep it busier. Each block's result is
// exactly its own.

// Xj = Xj XOR round key word j of the given row (the same round key for
// every block side by side).
template <class K, class W>
QUENMIRE_HOT void clsSerpent::MixSubkey(std::int16_t Row, W& X0, W& X1, W& X2, W& X3) {
  X0 = XorWord<K>(X0, Broadcast<K, W>(SubkeyTable[4 * Row + 8]));
  X1 = XorWord<K>(X1, Broadcast<K, W>(SubkeyTable[4 * Row + 9]));
  X2 = XorWord<K>(X2, Broadcast<K, W>(SubkeyTable[4 * Row + 10]));
  X3 = XorWord<K>(X3, Broadcast<K, W>(SubkeyTable[4 * Row + 11]));
}

template <class K, class W>
QUENMIRE_HOT W clsSerpent::StateWord(const Block128* Blocks, int j) {
  if constexpr (std::is_same_v<W, Word32>) {
    return Blocks[0].Words[3 - j];
  } else if constexpr (std::is_same_v<W, typename K::Word>) {
    return K::Expand(Blocks[0].Words[3 - j]);
  } else if constexpr (IsLanes<W>::value) {
    using E = std::decay_t<decltype(W{}.Lane[0])>;
    constexpr std::ptrdiff_t Blocks1 = std::is_same_v<E, typename K::Word> ? 1 : 2;
    W Result;
    for (std::ptrdiff_t i = 0; i < std::ssize(Result.Lane); ++i) {
      Result.Lane[i] = StateWord<K, E>(Blocks + Blocks1 * i, j);
    }
    return Result;
  } else {
    return K::Join(K::Expand(Blocks[0].Words[3 - j]), K::Expand(Blocks[1].Words[3 - j]));
  }
}

template <class K, class W>
QUENMIRE_HOT void clsSerpent::PutStateWord(const W& Word, Block128* Blocks, int j) {
  if constexpr (std::is_same_v<W, Word32>) {
    Blocks[0].Words[3 - j] = Word;
  } else if constexpr (std::is_same_v<W, typename K::Word>) {
    Blocks[0].Words[3 - j] = K::Compact(Word);
  } else if constexpr (IsLanes<W>::value) {
    using E = std::decay_t<decltype(Word.Lane[0])>;
    constexpr std::ptrdiff_t Blocks1 = std::is_same_v<E, typename K::Word> ? 1 : 2;
    for (std::ptrdiff_t i = 0; i < std::ssize(Word.Lane); ++i) {
      PutStateWord<K, E>(Word.Lane[i], Blocks + Blocks1 * i, j);
    }
  } else {
    Blocks[0].Words[3 - j] = K::Compact(K::First(Word));
    Blocks[1].Words[3 - j] = K::Compact(K::Second(Word));
  }
}

template <class K, class W, int N>
QUENMIRE_HOT void clsSerpent::LoadState(const Block128* Inputs, W* State) {
  for (int j = 0; j <= 3; ++j) State[j] = SwapBytesWord<K>(StateWord<K, W>(Inputs, j));
}

template <class K, class W, int N>
QUENMIRE_HOT void clsSerpent::StoreState(const W* State, Block128* Outputs) {
  for (int j = 0; j <= 3; ++j) PutStateWord<K, W>(SwapBytesWord<K>(State[j]), Outputs, j);
}

// Inputs and Outputs may be the same blocks: every input is read before any
// output is written.
template <class K, int N>
void clsSerpent::EncryptBlocks(const Block128* Inputs, Block128* Outputs) {
  using W = LanesOf<K, N>;
  W A[4], B[4];
  LoadState<K, W, N>(Inputs, A);
  for (std::int16_t r = 0; r <= 31; ++r) {
    W* C = r % 2 == 0 ? A : B;  // holds the state
    W* D = r % 2 == 0 ? B : A;  // receives the network's result
    MixSubkey<K>(r, C[0], C[1], C[2], C[3]);
    SBox<K>(r % 8, false, C, D);
    if (r < 31) LinearTransform<K>(D[0], D[1], D[2], D[3]);
  }
  MixSubkey<K>(32, A[0], A[1], A[2], A[3]);
  StoreState<K, W, N>(A, Outputs);
}

// The rounds of EncryptBlocks undone from 31 down to 0: round key 32 and the
// inverse of S7 first, round key 0 last with no network after it.
template <class K, int N>
void clsSerpent::DecryptBlocks(const Block128* Inputs, Block128* Outputs) {
  using W = LanesOf<K, N>;
  W A[4], B[4];
  LoadState<K, W, N>(Inputs, A);
  MixSubkey<K>(32, A[0], A[1], A[2], A[3]);
  SBox<K>(7, true, A, B);
  for (std::int16_t r = 31; r >= 1; --r) {
    W* C = r % 2 == 1 ? B : A;  // holds the state
    W* D = r % 2 == 1 ? A : B;  // receives the network's result
    MixSubkey<K>(r, C[0], C[1], C[2], C[3]);
    InverseLinearTransform<K>(C[0], C[1], C[2], C[3]);
    SBox<K>((r - 1) % 8, true, C, D);
  }
  MixSubkey<K>(0, A[0], A[1], A[2], A[3]);
  StoreState<K, W, N>(A, Outputs);
}

template <class K>
void clsSerpent::EncryptBlock(const Block128& Input, Block128& Output) {
  EncryptBlocks<K, 1>(&Input, &Output);
}

template <class K>
void clsSerpent::DecryptBlock(const Block128& Input, Block128& Output) {
  DecryptBlocks<K, 1>(&Input, &Output);
}

template <class K>
void clsSerpent::EncryptGroup(const Block128* Inputs, Block128* Outputs) {
  static_assert(GroupLanes % K::SideBySide == 0);
  for (int i = 0; i < GroupLanes; i += K::SideBySide) {
    EncryptBlocks<K, K::SideBySide>(Inputs + i, Outputs + i);
  }
}

template <class K>
void clsSerpent::DecryptGroup(const Block128* Inputs, Block128* Outputs) {
  static_assert(GroupLanes % K::SideBySide == 0);
  for (int i = 0; i < GroupLanes; i += K::SideBySide) {
    DecryptBlocks<K, K::SideBySide>(Inputs + i, Outputs + i);
  }
}
