#pragma once
// A running 64-bit hash of the bytes of a file in the order they are read,
// the same however the reads cut them: what tells a file whose times changed
// while its contents stayed (some FUSE mounts show new times of a file they
// have just written or renamed) from one another program wrote.

#include <cstddef>
#include <cstdint>

namespace quenmire {

class ContentDigest {
 public:
  void Add(const void* Bytes, std::size_t Count);
  // The hash of everything added; Length: how many bytes.
  std::uint64_t Value() const;
  std::uint64_t Length() const { return Length_; }

 private:
  void AddWord(std::uint64_t Word);

  std::uint64_t State_ = 0x9e3779b97f4a7c15;
  std::uint64_t Length_ = 0;
  std::uint64_t Carry_ = 0;  // the bytes of a word begun, low byte first
};

}  // namespace quenmire
