// Compiles every kernel-dependent operation of clsSerpent for the kernel K
// (used once, by the kernel's own translation unit) and fills its table.
// Include after the kernel's definition and WordUnit.inl, WordPairs.inl,
// SBoxNetworks.inl, LinearTransforms.inl, KeySchedule.inl, BlockCipher.inl and
// BlockPairCipher.inl.

#define QUENMIRE_NETWORK_SIGNATURE \
  (const Word32&, const Word32&, const Word32&, const Word32&, Word32&, Word32&, Word32&, Word32&)

#define QUENMIRE_INSTANTIATE_ENGINE(K)                                                           \
  template void clsSerpent::UnpackWord<K>(const Word32&, std::int16_t);                          \
  template void clsSerpent::PackWord<K>(Word32&, std::int16_t);                                  \
  template Word32 clsSerpent::NotWord<K>(const Word32&);                                         \
  template Word32 clsSerpent::AndWord<K>(const Word32&, const Word32&);                          \
  template Word32 clsSerpent::OrWord<K>(const Word32&, const Word32&);                           \
  template Word32 clsSerpent::XorWord<K>(const Word32&, const Word32&);                          \
  template Word32 clsSerpent::ShiftLeftWord<K>(const Word32&, std::int16_t);                     \
  template Word32 clsSerpent::ShiftRightWord<K>(const Word32&, std::int16_t);                    \
  template Word32 clsSerpent::RotateLeftWord<K>(const Word32&, std::int16_t);                    \
  template Word32 clsSerpent::RotateRightWord<K>(const Word32&, std::int16_t);                   \
  template Word32 clsSerpent::AddWord<K>(const Word32&, const Word32&);                          \
  template Word32 clsSerpent::NegateWord<K>(const Word32&);                                      \
  template Word32 clsSerpent::SubtractWord<K>(const Word32&, const Word32&);                     \
  template Word32 clsSerpent::SwapBytesWord<K>(const Word32&);                                   \
  template void clsSerpent::CopyWord<K>(const Word32&, Word32&);                                 \
  template void clsSerpent::SBox0<K> QUENMIRE_NETWORK_SIGNATURE;                                 \
  template void clsSerpent::SBox1<K> QUENMIRE_NETWORK_SIGNATURE;                                 \
  template void clsSerpent::SBox2<K> QUENMIRE_NETWORK_SIGNATURE;                                 \
  template void clsSerpent::SBox3<K> QUENMIRE_NETWORK_SIGNATURE;                                 \
  template void clsSerpent::SBox4<K> QUENMIRE_NETWORK_SIGNATURE;                                 \
  template void clsSerpent::SBox5<K> QUENMIRE_NETWORK_SIGNATURE;                                 \
  template void clsSerpent::SBox6<K> QUENMIRE_NETWORK_SIGNATURE;                                 \
  template void clsSerpent::SBox7<K> QUENMIRE_NETWORK_SIGNATURE;                                 \
  template void clsSerpent::InvSBox0<K> QUENMIRE_NETWORK_SIGNATURE;                              \
  template void clsSerpent::InvSBox1<K> QUENMIRE_NETWORK_SIGNATURE;                              \
  template void clsSerpent::InvSBox2<K> QUENMIRE_NETWORK_SIGNATURE;                              \
  template void clsSerpent::InvSBox3<K> QUENMIRE_NETWORK_SIGNATURE;                              \
  template void clsSerpent::InvSBox4<K> QUENMIRE_NETWORK_SIGNATURE;                              \
  template void clsSerpent::InvSBox5<K> QUENMIRE_NETWORK_SIGNATURE;                              \
  template void clsSerpent::InvSBox6<K> QUENMIRE_NETWORK_SIGNATURE;                              \
  template void clsSerpent::InvSBox7<K> QUENMIRE_NETWORK_SIGNATURE;                              \
  template void clsSerpent::LinearTransform<K>(Word32&, Word32&, Word32&, Word32&);              \
  template void clsSerpent::InverseLinearTransform<K>(Word32&, Word32&, Word32&, Word32&);       \
  template std::vector<Word32> clsSerpent::ExpandKey<K>(const Word32(&)[8], std::int16_t);       \
  template void clsSerpent::GetSubkeyWords<K>(std::int16_t, Word32&, Word32&, Word32&, Word32&); \
  template void clsSerpent::PutSubkeyWords<K>(std::int16_t, const Word32&, const Word32&,        \
                                              const Word32&, const Word32&);                     \
  template void clsSerpent::MixSubkey<K>(std::int16_t, Word32&, Word32&, Word32&, Word32&);      \
  template void clsSerpent::EncryptBlock<K>(const Block128&, Block128&);                         \
  template void clsSerpent::DecryptBlock<K>(const Block128&, Block128&);                         \
  template void clsSerpent::EncryptBlockPair<K>(const Block128&, const Block128&, Block128&,     \
                                                Block128&);                                      \
  template void clsSerpent::DecryptBlockPair<K>(const Block128&, const Block128&, Block128&,     \
                                                Block128&);

#define QUENMIRE_KERNEL_TABLE(K, Label)                                                           \
  {                                                                                               \
    Label, &clsSerpent::ExpandKey<K>, &clsSerpent::EncryptBlock<K>, &clsSerpent::DecryptBlock<K>, \
        &clsSerpent::EncryptBlockPair<K>, &clsSerpent::DecryptBlockPair<K>                        \
  }
