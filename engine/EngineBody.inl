// The whole cipher for one column kernel K: the word unit, the S-box networks
// and linear transforms, the key schedule and the block operations, with
// every word operation inlined. A kernel's file defines K and includes this
// once; the table at the end instantiates what the engine calls. The engine
// tests' KernelCalls files include it too, under the same target settings,
// so the operations they call are compiled there and not in the program.

// In the sanitizer build the operations are left to the compiler's own
// inlining. Forced into each block function, every instrumented access of
// every operation lands in one body, and Clang's back end spends minutes on
// each kernel's file (the AVX2 test calls: 398 s, against 7 s without).
// The checks are the same either way; only the speed of the build differs.
#if defined(QUENMIRE_SANITIZED_BUILD)
#define QUENMIRE_HOT inline
#define QUENMIRE_LAMBDA_HOT
#else
#define QUENMIRE_HOT inline __attribute__((always_inline))
#define QUENMIRE_LAMBDA_HOT __attribute__((always_inline))
#endif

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
