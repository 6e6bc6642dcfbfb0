// The whole cipher for one column kernel K: the word unit, the S-box networks
// and linear transforms, the key schedule and the block operations, with
// every word operation inlined. A kernel's file defines K and includes this
// once; the table at the end instantiates what the engine calls. The engine
// tests' KernelCalls files include it too, under the same target settings,
// so the operations they call are compiled there and not in the program.

#define QUENMIRE_HOT inline __attribute__((always_inline))
#define QUENMIRE_LAMBDA_HOT __attribute__((always_inline))

// clang-format off
#include "engine/WordUnit.inl"
#include "engine/SBoxNetworks.inl"
#include "engine/LinearTransforms.inl"
#include "engine/KeySchedule.inl"
#include "engine/BlockCipher.inl"
// clang-format on

template <class K>
constexpr clsSerpent::KernelTable clsSerpent::TableOf(const char* Name) {
  return {Name,
          &clsSerpent::ExpandKey<K>,
          &clsSerpent::EncryptBlock<K>,
          &clsSerpent::DecryptBlock<K>,
          &clsSerpent::EncryptGroup<K>,
          &clsSerpent::DecryptGroup<K>};
}
