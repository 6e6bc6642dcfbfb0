#pragma once
// The memory that holds the pieces of a file while a command works on it,
// kept for the next command and wiped whenever it is handed back.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/LockedMemory.h"

namespace quenmire {

// A run over many small files would spend most of its time having the
// system allocate and zero fresh memory for every file; instead a buffer
// that is handed back is kept for the next command (the largest few of them,
// for the whole process). The bytes it was lent for are wiped when it is
// handed back, before it is kept or freed, so nothing of a file outlives its
// command there.
class PieceBuffer {
 public:
  // Size bytes, of a kept buffer where one is large enough, else of a new
  // one; none for 0. Their contents are unspecified until written.
  explicit PieceBuffer(std::size_t Size);
  // Wipes the Size bytes and hands the memory back.
  ~PieceBuffer();
  PieceBuffer(const PieceBuffer&) = delete;
  PieceBuffer& operator=(const PieceBuffer&) = delete;

  std::uint8_t* Data() const { return Memory_.get(); }
  std::size_t Size() const { return Size_; }
  std::span<std::uint8_t> Bytes() const { return {Memory_.get(), Size_}; }

 private:
  std::unique_ptr<std::uint8_t[]> Memory_;
  std::size_t Capacity_ = 0;  // of Memory_, at least Size_
  std::size_t Size_ = 0;
  // The first bytes of a file's text are the key: the first piece's buffers
  // hold it there. Only those pages are locked, not the whole piece (see
  // PieceBuffers.cpp).
  MemoryLock KeyStart_;
};

}  // namespace quenmire
