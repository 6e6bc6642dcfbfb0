#pragma once
// Reaches the private operations and members of clsSerpent for the tests and
// the benchmark. The program itself never includes this header.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/clsSerpent.h"

class clsSerpentTestAccess {
 public:
  explicit clsSerpentTestAccess(clsSerpent& Engine) : S(Engine) {}

  // The members.
  std::uint8_t (&BitMatrix())[4][32] { return S.BitMatrix; }
  std::uint8_t (&ByteBits())[8] { return S.ByteBits; }
  Word32 (&SubkeyTable())[140] { return S.SubkeyTable; }
  std::vector<std::uint8_t> BufferBytes() const {
    return {S.BufferBytes.begin(), S.BufferBytes.end()};
  }
  std::int32_t BufferCount() const { return S.BufferCount; }
  std::int32_t BufferCapacity() const { return S.BufferCapacity; }
  const Block128& StreamCarryBlock() const { return S.Stream.CarryBlock; }

  // Column kernels: the one in use, and forcing one (tests and benchmarks only).
  const char* KernelName() const { return S.Kernel->Name; }
  void UsePortableKernel() { S.Kernel = &clsSerpent::PortableTable; }
#if QUENMIRE_X86_KERNELS
  void UseSse2Kernel() {
    S.Kernel = &clsSerpent::Sse2Table;
  }
  void UseAvx2Kernel() {
    S.Kernel = &clsSerpent::Avx2Table;
  }
  void UseGfniKernel() {
    S.Kernel = &clsSerpent::GfniTable;
  }
#endif

  // Byte level of the word unit.
  void ByteToBits(std::uint8_t b) {
    S.ByteToBits(b);
  }
  std::uint8_t BitsToByte() {
    std::uint8_t b = 0;
    S.BitsToByte(b);
    return b;
  }
  void UnpackByte(std::uint8_t b, std::int16_t k, std::int16_t c) {
    S.UnpackByte(b, k, c);
  }
  std::uint8_t PackByte(std::int16_t k, std::int16_t c) {
    std::uint8_t b = 0;
    S.PackByte(b, k, c);
    return b;
  }

  // Calls that a test writes itself: a test file specialises Direct for a
  // tag of its own, and the members of that specialisation, being members of
  // this class, may call any private operation on the engine of an access
  // object (its member S). The tests call the word operations, the networks,
  // the key schedule and the blocks of each kernel this way, compiled in
  // their own files, so an operation needs nothing here.
  template <class Tag>
  struct Direct;

  // Byte moves.
  void TextToBytes(std::span<std::uint8_t> Bytes, std::string_view Text, std::size_t Count) {
    S.TextToBytes(Bytes, Text, Count);
  }
  void BytesToBlock(std::span<Word32> Words, std::span<const std::uint8_t> Bytes,
                    std::size_t Offset, std::size_t Count) {
    S.BytesToBlock(Words, Bytes, Offset, Count);
  }
  void BlockToBytes(std::span<const Word32> Words, std::span<std::uint8_t> Bytes,
                    std::size_t Offset, std::size_t Count) {
    S.BlockToBytes(Words, Bytes, Offset, Count);
  }

  // Key schedule.
  void SetKey(const std::string& Key) {
    S.SetKey(Key);
  }
  // The block operations of the kernel in use.
  void EncryptBlock(const Block128& Input, Block128& Output) {
    (S.*(S.Kernel->EncryptBlock))(Input, Output);
  }
  void DecryptBlock(const Block128& Input, Block128& Output) {
    (S.*(S.Kernel->DecryptBlock))(Input, Output);
  }

  // Buffer methods.
  void BytesToText(std::span<const std::uint8_t> Bytes, std::string& Text, std::size_t Count) {
    S.BytesToText(Bytes, Text, Count);
  }
  void ResetBuffer() {
    S.ResetBuffer();
  }
  void AppendToBuffer(std::string_view Piece, std::int32_t Length) {
    S.AppendToBuffer(Piece, Length);
  }
  std::string BufferToText() {
    return S.BufferToText();
  }
  std::string TextToHex(const std::string& Text) {
    return S.TextToHex(Text);
  }
  std::string HexToText(const std::string& Text) {
    return S.HexToText(Text);
  }

  // The percent of the block at Offset of a text whose percents refer to Total.
  static std::int16_t PercentOf(std::uint64_t Offset, std::uint64_t Total) {
    return clsSerpent::PercentOf(Offset, Total);
  }

 private:
  clsSerpent& S;
};
