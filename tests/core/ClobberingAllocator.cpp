// The global operator new and delete of the errno test program: plain
// malloc and free, except that while switched on every allocation sets
// errno to EDOM. Kept in a file of its own so that the compiler sees no
// new-expression beside the free.
#include <cerrno>
#include <cstdlib>
#include <new>

namespace quenmire::testing {

namespace {

thread_local bool Clobber = false;

void* Allocate(std::size_t Size) {
  void* Memory = std::malloc(Size == 0 ? 1 : Size);
  if (Clobber) errno = EDOM;
  return Memory;
}

}  // namespace

void ClobberErrnoOnAllocation(bool On) {
  Clobber = On;
}

}  // namespace quenmire::testing

using quenmire::testing::Allocate;

void* operator new(std::size_t Size) {
  if (void* Memory = Allocate(Size)) return Memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size) {
  if (void* Memory = Allocate(Size)) return Memory;
  throw std::bad_alloc();
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  return Allocate(Size);
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
  return Allocate(Size);
}
void operator delete(void* Memory) noexcept {
  std::free(Memory);
}
void operator delete[](void* Memory) noexcept {
  std::free(Memory);
}
void operator delete(void* Memory, std::size_t) noexcept {
  std::free(Memory);
}
void operator delete[](void* Memory, std::size_t) noexcept {
  std::free(Memory);
}
void operator delete(void* Memory, const std::nothrow_t&) noexcept {
  std::free(Memory);
}
void operator delete[](void* Memory, const std::nothrow_t&) noexcept {
  std::free(Memory);
}
