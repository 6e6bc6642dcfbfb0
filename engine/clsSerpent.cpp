// Construction, the choice of column kernel, and SetKey.

#include "clsSerpent.h"

clsSerpent::clsSerpent(ProgressDisplay* Window) : Display(Window), Kernel(&BestKernel()) {}

const clsSerpent::KernelTable& clsSerpent::BestKernel() {
#if QUENMIRE_X86_KERNELS
  static const KernelTable& Best = __builtin_cpu_supports("avx2") ? Avx2Table : Sse2Table;
  return Best;
#else
  return PortableTable;
#endif
}

// The key text's character codes, zero-filled to 32 bytes (characters after
// the 32nd are ignored), scheduled as a 256-bit key.
void clsSerpent::SetKey(const std::string& Key) {
  std::uint8_t KeyBytes[32] = {};
  Word32 KeyWords[8] = {};
  TextToBytes(KeyBytes, Key, 32);
  BytesToBlock(KeyWords, KeyBytes, 0, 32);
  (this->*Kernel->ExpandKey)(KeyWords, 256);
}
