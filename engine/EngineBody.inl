// The whole cipher for one column kernel K: the word unit, the S-box networks
// and linear transforms, the key schedule and the block operations, with
// every word operation inlined. A kernel's file defines K and includes this
// once. The engine tests' WordCalls files include it too, under the same
// target settings, so the word operations they call are compiled there.
//
// The networks, subkey steps and block groups that the tests reach directly
// are compiled here for K by the explicit instantiations at the end; the
// table instantiates the rest.

#define QUENMIRE_HOT inline __attribute__((always_inline))
#define QUENMIRE_LAMBDA_HOT __attribute__((always_inline))

// The cipher's speed depends on where its code lands: the processor predicts
// the loads and stores of the bit matrix by instruction address, and the same
// code ran 5.7 or 7.5 MB/s depending only on what the linker put before it.
// Aligning this file's code to a page keeps every instruction at the same
// place within its page in every program that links the engine (the
// command-line program, the window, the benchmark), so the speed no longer
// shifts when unrelated code changes and their figures compare like for like.
asm(".pushsection .text\n.balign 4096\n.popsection\n");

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

// The operations above the word unit that the tests call for each kernel,
// which the table alone does not compile.
#define QUENMIRE_COMPILE_TESTED_OPERATIONS(K)                                                    \
  template void clsSerpent::SBox<K>(int, bool, const Word32*, Word32*);                          \
  template void clsSerpent::LinearTransform<K>(Word32&, Word32&, Word32&, Word32&);              \
  template void clsSerpent::InverseLinearTransform<K>(Word32&, Word32&, Word32&, Word32&);       \
  template void clsSerpent::GetSubkeyWords<K>(std::int16_t, Word32&, Word32&, Word32&, Word32&); \
  template void clsSerpent::PutSubkeyWords<K>(std::int16_t, const Word32&, const Word32&,        \
                                              const Word32&, const Word32&);                     \
  template void clsSerpent::MixSubkey<K>(std::int16_t, Word32&, Word32&, Word32&, Word32&);      \
  template void clsSerpent::EncryptBlocks<K, 2>(const Block128*, Block128*);                     \
  template void clsSerpent::DecryptBlocks<K, 2>(const Block128*, Block128*);                     \
  template void clsSerpent::EncryptBlocks<K, 3>(const Block128*, Block128*);                     \
  template void clsSerpent::DecryptBlocks<K, 3>(const Block128*, Block128*);                     \
  template void clsSerpent::EncryptBlocks<K, 4>(const Block128*, Block128*);                     \
  template void clsSerpent::DecryptBlocks<K, 4>(const Block128*, Block128*);
