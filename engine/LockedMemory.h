#pragma once
// Memory that holds key bytes is locked into RAM (mlock), so that the key is
// never written to swap. A lock is a help, never a need: where the system
// refuses it (a low RLIMIT_MEMLOCK), the memory is used all the same.
//
// The kernel locks whole pages and does not count how often a page was
// locked: one munlock frees the page for every holder. So every lock here
// goes through one count per page, and a page is unlocked only when the last
// lock on it ends: two keys that share a page (two small objects on the
// heap, two frames on the stack) keep each other locked.

#include <cstddef>
#include <memory>
#include <string>

#include "engine/SecureWipe.h"

// Counts one lock on each page of [Memory, Memory + Size) and locks the
// pages not yet locked. Returns whether every page is locked now.
bool LockPages(const void* Memory, std::size_t Size);
// Ends one lock that LockPages took on the same range; a page whose last
// lock ends is unlocked.
void UnlockPages(const void* Memory, std::size_t Size) noexcept;

// Locks the pages of a range for as long as it lives.
class MemoryLock {
 public:
  MemoryLock() = default;
  MemoryLock(const void* Memory, std::size_t Size);
  ~MemoryLock() { Release(); }
  MemoryLock(MemoryLock&& Other) noexcept;
  MemoryLock& operator=(MemoryLock&& Other) noexcept;
  MemoryLock(const MemoryLock&) = delete;
  MemoryLock& operator=(const MemoryLock&) = delete;

  // Whether the system locked every page of the range.
  bool Locked() const { return Locked_; }

 private:
  void Release() noexcept;
  const void* Memory_ = nullptr;
  std::size_t Size_ = 0;
  bool Locked_ = false;
};

// The allocator of containers that hold key bytes: their storage is locked
// while they hold it, and wiped before it is given back.
template <class T>
class LockedAllocator {
 public:
  using value_type = T;
  LockedAllocator() = default;
  template <class U>
  LockedAllocator(const LockedAllocator<U>&) noexcept {}

  T* allocate(std::size_t Count) {
    T* Memory = std::allocator<T>().allocate(Count);
    try {
      LockPages(Memory, Count * sizeof(T));
    } catch (...) {
      std::allocator<T>().deallocate(Memory, Count);
      throw;
    }
    return Memory;
  }
  void deallocate(T* Memory, std::size_t Count) noexcept {
    SecureWipe(Memory, Count * sizeof(T));
    UnlockPages(Memory, Count * sizeof(T));
    std::allocator<T>().deallocate(Memory, Count);
  }
  template <class U>
  bool operator==(const LockedAllocator<U>&) const noexcept {
    return true;
  }
};

// A text that holds a key: its storage is locked from the start, and wiped
// when the text ends. The storage is reserved for Capacity characters up
// front, past the string's inline buffer, so that the characters never move
// (a string that grows moves them and leaves the old copy behind): the text
// must stay within Capacity.
class LockedText {
 public:
  explicit LockedText(std::size_t Capacity);
  ~LockedText() { SecureWipe(Text_); }
  LockedText(const LockedText&) = delete;
  LockedText& operator=(const LockedText&) = delete;

  std::string& operator*() { return Text_; }
  const std::string& operator*() const { return Text_; }
  std::string* operator->() { return &Text_; }
  const std::string* operator->() const { return &Text_; }
  bool Locked() const { return Lock_.Locked(); }

 private:
  std::string Text_;
  MemoryLock Lock_;
};
