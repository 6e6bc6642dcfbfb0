#include "core/pieces/PieceBuffers.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "engine/SecureWipe.h"

namespace quenmire {

namespace {

// The pieces themselves are not locked into memory: four buffers of a few
// MiB would pass the lock limit of an ordinary user (8 MiB) and leave no
// room for the key's own pages, and the plain contents they hold are on the
// disk in the plain file anyway. Their first bytes, where a text begins with
// the key, are locked.
constexpr std::size_t KeyStartLength = 64;

// Two pieces in flight, each read into one buffer and ciphered into another.
constexpr std::size_t KeptCount = 4;

struct KeptBuffer {
  std::unique_ptr<std::uint8_t[]> Memory;
  std::size_t Capacity = 0;
};

// Every kept buffer holds only wiped bytes.
struct KeptBuffers {
  std::mutex Lock;
  std::array<KeptBuffer, KeptCount> Buffers;  // guarded by Lock; empty ones have no memory
};

KeptBuffers& Kept() {
  static KeptBuffers Store;
  return Store;
}

}  // namespace

PieceBuffer::PieceBuffer(std::size_t Size) : Size_(Size) {
  if (Size == 0) return;
  {
    KeptBuffers& Store = Kept();
    const std::lock_guard Guard(Store.Lock);
    // The smallest that is large enough, so that larger ones stay for larger pieces.
    KeptBuffer* Best = nullptr;
    for (KeptBuffer& Buffer : Store.Buffers) {
      if (Buffer.Memory != nullptr && Buffer.Capacity >= Size &&
          (Best == nullptr || Buffer.Capacity < Best->Capacity))
        Best = &Buffer;
    }
    if (Best != nullptr) {
      Memory_ = std::move(Best->Memory);
      Capacity_ = std::exchange(Best->Capacity, 0);
      KeyStart_ = MemoryLock(Memory_.get(), std::min(Size, KeyStartLength));
      return;
    }
  }
  // Not zeroed here: every byte is written before it is read.
  Memory_ = std::make_unique_for_overwrite<std::uint8_t[]>(Size);
  Capacity_ = Size;
  KeyStart_ = MemoryLock(Memory_.get(), std::min(Size, KeyStartLength));
}

PieceBuffer::~PieceBuffer() {
  if (Memory_ == nullptr) return;
  // Only the lent bytes can have been written; the rest was wiped before.
  SecureWipe(Memory_.get(), Size_);
  KeyStart_ = MemoryLock();
  KeptBuffers& Store = Kept();
  const std::lock_guard Guard(Store.Lock);
  // Kept in place of an empty slot or of the smallest kept one, if smaller.
  KeptBuffer* Slot = &Store.Buffers[0];
  for (KeptBuffer& Buffer : Store.Buffers) {
    if (Buffer.Capacity < Slot->Capacity) Slot = &Buffer;
  }
  if (Slot->Capacity < Capacity_) {
    Slot->Memory = std::move(Memory_);  // what it held goes now, wiped before
    Slot->Capacity = Capacity_;
  }
}

}  // namespace quenmire
