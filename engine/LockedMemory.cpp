#include "engine/LockedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>

namespace {

struct PageState {
  std::size_t Holders = 0;
  bool Locked = false;
};

// The pages some lock holds, by address; guarded by Guard().
std::map<std::uintptr_t, PageState>& Pages() {
  static auto* Held = new std::map<std::uintptr_t, PageState>;  // never destroyed: locks may
  return *Held;                                                 // end during exit
}

std::mutex& Guard() {
  static auto* Lock = new std::mutex;
  return *Lock;
}

std::uintptr_t PageSize() {
  static const auto Size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  return Size;
}

// The first page's address and the end of the last page.
std::pair<std::uintptr_t, std::uintptr_t> PageSpan(const void* Memory, std::size_t Size) {
  const auto Start = reinterpret_cast<std::uintptr_t>(Memory);
  const std::uintptr_t Mask = ~(PageSize() - 1);
  return {Start & Mask, (Start + Size + PageSize() - 1) & Mask};
}

}  // namespace

bool LockPages(const void* Memory, std::size_t Size) {
  if (Memory == nullptr || Size == 0) return false;
  const auto [First, End] = PageSpan(Memory, Size);
  const std::lock_guard Hold(Guard());
  bool All = true;
  for (std::uintptr_t Page = First; Page < End; Page += PageSize()) {
    PageState& State = Pages()[Page];
    ++State.Holders;
    // One call a page: the pages are few (a key's storage, a stack's top),
    // and a page that was refused before is tried again.
    // The page's start lies outside the object that Memory points into, so
    // it is reached as a number: pointer arithmetic could not name it.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (!State.Locked) State.Locked = mlock(reinterpret_cast<void*>(Page), PageSize()) == 0;
    All = All && State.Locked;
  }
  return All;
}

void UnlockPages(const void* Memory, std::size_t Size) noexcept {
  if (Memory == nullptr || Size == 0) return;
  const auto [First, End] = PageSpan(Memory, Size);
  const std::lock_guard Hold(Guard());
  for (std::uintptr_t Page = First; Page < End; Page += PageSize()) {
    const auto Found = Pages().find(Page);
    if (Found == Pages().end()) continue;
    if (--Found->second.Holders != 0) continue;
    // A page's start, as a number (see LockPages).
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (Found->second.Locked) munlock(reinterpret_cast<void*>(Page), PageSize());
    Pages().erase(Found);
  }
}

MemoryLock::MemoryLock(const void* Memory, std::size_t Size)
    : Memory_(Memory), Size_(Size), Locked_(LockPages(Memory, Size)) {}

MemoryLock::MemoryLock(MemoryLock&& Other) noexcept
    : Memory_(Other.Memory_), Size_(Other.Size_), Locked_(Other.Locked_) {
  Other.Memory_ = nullptr;
  Other.Size_ = 0;
  Other.Locked_ = false;
}

MemoryLock& MemoryLock::operator=(MemoryLock&& Other) noexcept {
  if (this != &Other) {
    Release();
    Memory_ = Other.Memory_;
    Size_ = Other.Size_;
    Locked_ = Other.Locked_;
    Other.Memory_ = nullptr;
    Other.Size_ = 0;
    Other.Locked_ = false;
  }
  return *this;
}

void MemoryLock::Release() noexcept {
  UnlockPages(Memory_, Size_);
  Memory_ = nullptr;
  Size_ = 0;
  Locked_ = false;
}

// The inline buffer of a string holds 15 characters: a capacity beyond it
// puts the characters on the heap, where the lock below finds them.
LockedText::LockedText(std::size_t Capacity) {
  Text_.reserve(std::max<std::size_t>(Capacity, 32));
  Lock_ = MemoryLock(Text_.data(), Text_.capacity() + 1);
}
