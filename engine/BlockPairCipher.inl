// Encryption and decryption of two independent blocks at once: the rounds of
// EncryptBlock and DecryptBlock on a state of word pairs, so that every word
// operation of the first block is followed by the same operation of the
// second. A single block's chain of dependent matrix operations leaves most
// of the processor idle; two chains side by side keep it busier. Each block's
// result is exactly what EncryptBlock or DecryptBlock gives it.

// Word j of the pair state holds word j of the state of each block.
template <class K>
void clsSerpent::EncryptBlockPair(const Block128& InputA, const Block128& InputB, Block128& OutputA,
                                  Block128& OutputB) {
  WordPair A[4], B[4];
  for (int j = 0; j <= 3; ++j)
    A[j] = SwapBytesWord<K>(WordPair{InputA.Words[3 - j], InputB.Words[3 - j]});

  for (std::int16_t r = 0; r <= 31; ++r) {
    WordPair* C = r % 2 == 0 ? A : B;  // holds the state
    WordPair* D = r % 2 == 0 ? B : A;  // receives the network's result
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

  for (int j = 0; j <= 3; ++j) {
    const WordPair Out = SwapBytesWord<K>(A[j]);
    OutputA.Words[3 - j] = Out.A;
    OutputB.Words[3 - j] = Out.B;
  }
}

template <class K>
void clsSerpent::DecryptBlockPair(const Block128& InputA, const Block128& InputB, Block128& OutputA,
                                  Block128& OutputB) {
  WordPair A[4], B[4];
  for (int j = 0; j <= 3; ++j)
    A[j] = SwapBytesWord<K>(WordPair{InputA.Words[3 - j], InputB.Words[3 - j]});

  MixSubkey<K>(32, A[0], A[1], A[2], A[3]);
  InvSBox7<K>(A[0], A[1], A[2], A[3], B[0], B[1], B[2], B[3]);
  for (std::int16_t r = 31; r >= 1; --r) {
    WordPair* C = r % 2 == 1 ? B : A;  // holds the state
    WordPair* D = r % 2 == 1 ? A : B;  // receives the network's result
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

  for (int j = 0; j <= 3; ++j) {
    const WordPair Out = SwapBytesWord<K>(A[j]);
    OutputA.Words[3 - j] = Out.A;
    OutputB.Words[3 - j] = Out.B;
  }
}
