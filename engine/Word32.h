#pragma once

#include <cstdint>

// A 32-bit cipher word held as four bytes in memory order. Its numeric value
// reads byte 0 as the most significant byte:
//   value = Bytes[0] * 2^24 + Bytes[1] * 2^16 + Bytes[2] * 2^8 + Bytes[3].
// The engine never reads a Word32 as a native integer of the machine; every
// operation on it goes through the bit matrix of clsSerpent.
struct Word32 {
  std::uint8_t Bytes[4];
};
