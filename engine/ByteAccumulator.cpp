// The byte accumulator: collects many small pieces and turns them into one
// text with a single copy. Its capacity grows in steps of 1024 bytes; the
// storage underneath grows geometrically, so filling it costs time linear in
// its length.

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/SecureWipe.h"
#include "engine/clsSerpent.h"

// The old storage held texts (plain contents among them): it is wiped before
// it is dropped.
void clsSerpent::ResetBuffer() {
  decltype(BufferBytes) Fresh(1024, 0);
  SecureWipe(BufferBytes);
  BufferBytes.swap(Fresh);
  BufferCount = 0;
  BufferCapacity = 1024;
}

// Appends Length bytes of Piece, or the whole piece when Length is not
// positive. A Length beyond the piece is cut to the piece, and a piece
// longer than one growth step grows the capacity by as many steps as it
// needs. Throws std::length_error rather than let the count overflow, and
// leaves the accumulator unchanged when growing fails.
void clsSerpent::AppendToBuffer(std::string_view Piece, std::int32_t Length) {
  const std::size_t Count =
      Length > 0 ? std::min(static_cast<std::size_t>(Length), Piece.size()) : Piece.size();
  constexpr std::int64_t Limit = std::numeric_limits<std::int32_t>::max();
  const std::int64_t Needed =
      static_cast<std::int64_t>(BufferCount) + static_cast<std::int64_t>(Count);
  if (Needed > Limit) throw std::length_error("text too long for the byte accumulator");
  if (BufferCapacity < Needed) {
    std::int64_t Grown = BufferCapacity;
    while (Grown < Needed) Grown += 1024;
    Grown = std::min(Grown, Limit);
    GrowStorage(static_cast<std::size_t>(Grown));
    BufferCapacity = static_cast<std::int32_t>(Grown);
  }
  if (Count > 0) std::memcpy(BufferBytes.data() + BufferCount, Piece.data(), Count);
  BufferCount = static_cast<std::int32_t>(Needed);
}

// BufferBytes takes Size bytes, keeping its content. When the storage must
// move, the new one is twice as large at least (so filling the accumulator
// stays linear) and the old one is wiped before it is freed.
void clsSerpent::GrowStorage(std::size_t Size) {
  if (Size > BufferBytes.capacity()) {
    decltype(BufferBytes) Larger;
    Larger.reserve(std::max(Size, 2 * BufferBytes.capacity()));
    Larger.assign(BufferBytes.begin(), BufferBytes.end());
    SecureWipe(BufferBytes);
    BufferBytes.swap(Larger);
  }
  BufferBytes.resize(Size);
}

std::string clsSerpent::BufferToText() {
  return std::string(reinterpret_cast<const char*>(BufferBytes.data()),
                     static_cast<std::size_t>(BufferCount));
}

// One character per byte for the first Count bytes (never past the array).
void clsSerpent::BytesToText(std::span<const std::uint8_t> Bytes, std::string& Text,
                             std::size_t Count) {
  Text.clear();
  ResetBuffer();
  const std::size_t Limit = std::min(Count, Bytes.size());
  for (std::size_t i = 0; i < Limit; ++i) {
    const char Piece = static_cast<char>(Bytes[i]);
    AppendToBuffer(std::string_view(&Piece, 1), 0);
  }
  Text = BufferToText();
  ResetBuffer();
}
