// Encryption and decryption of one block: 32 rounds of key mixing, an S-box
// network and the linear transformation (the last round mixes a second round
// key instead). The state words enter and leave in reverse order, each with
// its bytes reversed, which fixes the byte convention of the stored blocks.

// Xj = Xj XOR round key word j of the given row. W is Word32 for one block
// or WordPair for two blocks under the same round key.
template <class K, class W>
void clsSerpent::MixSubkey(std::int16_t Row, W& X0, W& X1, W& X2, W& X3) {
  X0 = XorWord<K>(X0, SubkeyTable[4 * Row + 8]);
  X1 = XorWord<K>(X1, SubkeyTable[4 * Row + 9]);
  X2 = XorWord<K>(X2, SubkeyTable[4 * Row + 10]);
  X3 = XorWord<K>(X3, SubkeyTable[4 * Row + 11]);
}

// Input and Output may be the same block: the input is read completely
// before the output is written.
template <class K>
void clsSerpent::EncryptBlock(const Block128& Input, Block128& Output) {
  Word32 A[4], B[4];
  A[0] = SwapBytesWord<K>(Input.Words[3]);
  A[1] = SwapBytesWord<K>(Input.Words[2]);
  A[2] = SwapBytesWord<K>(Input.Words[1]);
  A[3] = SwapBytesWord<K>(Input.Words[0]);

  for (std::int16_t r = 0; r <= 31; ++r) {
    Word32* C = r % 2 == 0 ? A : B;  // holds the state
    Word32* D = r % 2 == 0 ? B : A;  // receives the network's result
    MixSubkey<K>(r, C[0], C[1], C[2], C[3]);
    switch (r % 8) {
      case 0: SBox0<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
      case 1: SBox1<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
      case 2: SBox2<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
      case 3: SBox3<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
      case 4: SBox4<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
      case 5: SBox5<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
      case 6: SBox6<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
      default: SBox7<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
    }
    if (r < 31) LinearTransform<K>(D[0], D[1], D[2], D[3]);
  }
  MixSubkey<K>(32, A[0], A[1], A[2], A[3]);

  Output.Words[3] = SwapBytesWord<K>(A[0]);
  Output.Words[2] = SwapBytesWord<K>(A[1]);
  Output.Words[1] = SwapBytesWord<K>(A[2]);
  Output.Words[0] = SwapBytesWord<K>(A[3]);
}

// The rounds of EncryptBlock undone from 31 down to 0: round key 32 and the
// inverse of S7 first, round key 0 last with no network after it.
template <class K>
void clsSerpent::DecryptBlock(const Block128& Input, Block128& Output) {
  Word32 A[4], B[4];
  A[0] = SwapBytesWord<K>(Input.Words[3]);
  A[1] = SwapBytesWord<K>(Input.Words[2]);
  A[2] = SwapBytesWord<K>(Input.Words[1]);
  A[3] = SwapBytesWord<K>(Input.Words[0]);

  MixSubkey<K>(32, A[0], A[1], A[2], A[3]);
  InvSBox7<K>(A[0], A[1], A[2], A[3], B[0], B[1], B[2], B[3]);
  for (std::int16_t r = 31; r >= 1; --r) {
    Word32* C = r % 2 == 1 ? B : A;  // holds the state
    Word32* D = r % 2 == 1 ? A : B;  // receives the network's result
    MixSubkey<K>(r, C[0], C[1], C[2], C[3]);
    InverseLinearTransform<K>(C[0], C[1], C[2], C[3]);
    switch ((r - 1) % 8) {
      case 0: InvSBox0<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
      case 1: InvSBox1<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
      case 2: InvSBox2<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
      case 3: InvSBox3<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
      case 4: InvSBox4<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
      case 5: InvSBox5<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
      case 6: InvSBox6<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
      default: InvSBox7<K>(C[0], C[1], C[2], C[3], D[0], D[1], D[2], D[3]); break;
    }
  }
  MixSubkey<K>(0, A[0], A[1], A[2], A[3]);

  Output.Words[3] = SwapBytesWord<K>(A[0]);
  Output.Words[2] = SwapBytesWord<K>(A[1]);
  Output.Words[1] = SwapBytesWord<K>(A[2]);
  Output.Words[0] = SwapBytesWord<K>(A[3]);
}
