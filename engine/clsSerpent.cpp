// Construction, the choice of column kernel, and SetKey.

#include "engine/clsSerpent.h"

#include "engine/SecureWipe.h"

clsSerpent::clsSerpent(ProgressDisplay* Window) : Display(Window), Kernel(&BestKernel()) {}

clsSerpent::~clsSerpent() {
  WipeCommandState();
}

void clsSerpent::WipeCommandState() {
  SecureWipe(SubkeyTable, sizeof SubkeyTable);
  SecureWipe(BitMatrix, sizeof BitMatrix);
  SecureWipe(ByteBits, sizeof ByteBits);
  SecureWipe(&Stream.CarryBlock, sizeof Stream.CarryBlock);
  Stream = StreamState{};
  // In place, without allocating (this also runs in the destructor). Every
  // byte the accumulator ever wrote lies within its size.
  SecureWipe(BufferBytes.data(), BufferBytes.size());
  BufferCount = 0;
}

const clsSerpent::KernelTable& clsSerpent::BestKernel() {
#if QUENMIRE_X86_KERNELS
  static const KernelTable& Best = ProcessorRunsGfniKernel()        ? GfniTable
                                   : __builtin_cpu_supports("avx2") ? Avx2Table
                                                                    : Sse2Table;
  return Best;
#else
  return PortableTable;
#endif
}

// The key text's character codes, zero-filled to 32 bytes (characters after
// the 32nd are ignored), scheduled as a 256-bit key.
// The key bytes and words, and the copy of the table that ExpandKey returns,
// are wiped before they go.
void clsSerpent::SetKey(const std::string& Key) {
  std::uint8_t KeyBytes[32] = {};
  Word32 KeyWords[8] = {};
  // Locked before the key is written into them.
  const MemoryLock BytesLock(KeyBytes, sizeof KeyBytes);
  const MemoryLock WordsLock(KeyWords, sizeof KeyWords);
  TextToBytes(KeyBytes, Key, 32);
  BytesToBlock(KeyWords, KeyBytes, 0, 32);
  std::vector<Word32> Copy = (this->*Kernel->ExpandKey)(KeyWords, 256);
  SecureWipe(Copy);
  SecureWipe(KeyWords, sizeof KeyWords);
  SecureWipe(KeyBytes, sizeof KeyBytes);
}
