/*
 * Hashes a byte stream as little-endian 8-byte words. A partial word is kept in Carry_ between
 * calls, so splitting the same bytes over different Add calls gives the same Value.
 */
#include "core/replace/ContentDigest.h"

namespace quenmire {

namespace {

constexpr std::uint64_t Multiplier = 0xff51afd7ed558ccd;

std::uint64_t Mix(std::uint64_t Value) {
  Value ^= Value >> 33;
  Value *= Multiplier;
  Value ^= Value >> 33;
  Value *= 0xc4ceb9fe1a85ec53;
  return Value ^ (Value >> 33);
}

}  // namespace

void ContentDigest::AddWord(std::uint64_t Word) {
  State_ = (State_ ^ Mix(Word)) * Multiplier;
  State_ ^= State_ >> 29;
}

void ContentDigest::Add(const void* Bytes, std::size_t Count) {
  const auto* Next = static_cast<const unsigned char*>(Bytes);
  // Completes a word begun by an earlier read, byte by byte.
  while (Count > 0 && Length_ % 8 != 0) {
    Carry_ |= std::uint64_t{*Next++} << (8 * (Length_ % 8));
    ++Length_;
    --Count;
    if (Length_ % 8 == 0) {
      AddWord(Carry_);
      Carry_ = 0;
    }
  }
  for (; Count >= 8; Count -= 8, Next += 8, Length_ += 8) {
    std::uint64_t Word = 0;
    for (int Byte = 0; Byte < 8; ++Byte) Word |= std::uint64_t{Next[Byte]} << (8 * Byte);
    AddWord(Word);
  }
  // Leftover bytes wait in Carry_. For example, an Add of 11 bytes feeds one word and leaves 3
  // bytes at shifts 0, 8 and 16; the next Add continues at shift 24.
  for (; Count > 0; --Count, ++Length_) Carry_ |= std::uint64_t{*Next++} << (8 * (Length_ % 8));
}

std::uint64_t ContentDigest::Value() const {
  // Length_ is mixed in because trailing zero bytes change nothing in Carry_.
  return Mix(State_ ^ Mix(Carry_) ^ Length_);
}

}  // namespace quenmire
