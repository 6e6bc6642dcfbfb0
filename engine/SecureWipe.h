#pragma once
// Overwrites memory that held key material or plain contents, in a way the
// optimiser may not drop even when the memory is about to be freed.

#include <string.h>  // explicit_bzero

#include <cstddef>
#include <string>
#include <vector>

inline void SecureWipe(void* Memory, std::size_t Size) {
  if (Size != 0) explicit_bzero(Memory, Size);
}

// The whole allocation, not only the characters in use: a string that shrank
// keeps its old bytes beyond its size.
inline void SecureWipe(std::string& Text) {
  Text.resize(Text.capacity());
  SecureWipe(Text.data(), Text.size());
  Text.clear();
}

template <class T, class Allocator>
void SecureWipe(std::vector<T, Allocator>& Items) {
  Items.resize(Items.capacity());
  SecureWipe(Items.data(), Items.size() * sizeof(T));
  Items.clear();
}

// Wipes a string or vector when the scope ends, on every path out of it.
template <class T>
class WipeOnExit {
 public:
  explicit WipeOnExit(T& Target) : Wiped(Target) {}
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;
  ~WipeOnExit() { SecureWipe(Wiped); }

 private:
  T& Wiped;
};
