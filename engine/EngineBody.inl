// The whole cipher for one column kernel K: the word unit, the S-box networks
// and linear transforms, the key schedule and the block operations, with
// every word operation inlined. A kernel's file defines K and includes this
// once; nothing else includes it.
//
// The operations that the tests reach directly are compiled here for K by the
// explicit instantiations at the end; the table instantiates the rest.

#define QUENMIRE_HOT inline __attribute__((always_inline))
#define QUENMIRE_LAMBDA_HOT __attribute__((always_inline))

// clang-format off
#include "WordUnit.inl"
#include "SBoxNetworks.inl"
#include "LinearTransforms.inl"
#include "KeySchedule.inl"
#include "BlockCipher.inl"
// clang-format on

template <class K>
constexpr clsSerpent::KernelTable clsSerpent::TableOf(const char* Name) {
  return {Name,
          &clsSerpent::ExpandKey<K>,
          &clsSerpent::EncryptBlock<K>,
          &clsSerpent::DecryptBlock<K>,
          &clsSerpent::EncryptBlocks<K, GroupLanes>,
          &clsSerpent::DecryptBlocks<K, GroupLanes>};
}

// The operations the tests call for each kernel, which the table alone does
// not compile (the word operations are inlined wherever the cipher uses them).
#define QUENMIRE_COMPILE_TESTED_OPERATIONS(K)                                                    \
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
  template void clsSerpent::SBox<K>(int, bool, const Word32*, Word32*);                          \
  template void clsSerpent::LinearTransform<K>(Word32&, Word32&, Word32&, Word32&);              \
  template void clsSerpent::InverseLinearTransform<K>(Word32&, Word32&, Word32&, Word32&);       \
  template void clsSerpent::GetSubkeyWords<K>(std::int16_t, Word32&, Word32&, Word32&, Word32&); \
  template void clsSerpent::PutSubkeyWords<K>(std::int16_t, const Word32&, const Word32&,        \
                                              const Word32&, const Word32&);                     \
  template void clsSerpent::MixSubkey<K>(std::int16_t, Word32&, Word32&, Word32&, Word32&);      \
  template void clsSerpent::EncryptBlocks<K, 3>(const Block128*, Block128*);                     \
  template void clsSerpent::DecryptBlocks<K, 3>(const Block128*, Block128*);                     \
  template void clsSerpent::EncryptBlocks<K, 4>(const Block128*, Block128*);                     \
  template void clsSerpent::DecryptBlocks<K, 4>(const Block128*, Block128*);
