#pragma once
// Reaches the private operations and members of clsSerpent for the tests and
// the benchmark. The program itself never includes this header.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "clsSerpent.h"

class clsSerpentTestAccess {
 public:
  explicit clsSerpentTestAccess(clsSerpent& Engine) : S(Engine) {}

  // The members.
  std::uint8_t (&BitMatrix())[4][32] { return S.BitMatrix; }
  std::uint8_t (&ByteBits())[8] { return S.ByteBits; }
  Word32 (&SubkeyTable())[140] { return S.SubkeyTable; }
  const std::vector<std::uint8_t>& BufferBytes() const { return S.BufferBytes; }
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
  // object (its member S). The word operations are called this way, so a new
  // operation needs nothing here.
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

  // Networks: Number 0 to 7; Inverse selects InvSBox.
  template <class K>
  void SBox(int Number, bool Inverse, const Word32 (&X)[4], Word32 (&Y)[4]) {
    S.SBox<K>(Number, Inverse, X, Y);
  }
  template <class K>
  void LinearTransform(Word32 (&X)[4]) {
    S.LinearTransform<K>(X[0], X[1], X[2], X[3]);
  }
  template <class K>
  void InverseLinearTransform(Word32 (&X)[4]) {
    S.InverseLinearTransform<K>(X[0], X[1], X[2], X[3]);
  }

  // Key schedule and blocks.
  void SetKey(const std::string& Key) {
    S.SetKey(Key);
  }
  template <class K>
  std::vector<Word32> ExpandKey(const Word32 (&KeyWords)[8], std::int16_t Length) {
    return S.ExpandKey<K>(KeyWords, Length);
  }
  template <class K>
  void GetSubkeyWords(std::int16_t Row, Word32 (&W)[4]) {
    S.GetSubkeyWords<K>(Row, W[0], W[1], W[2], W[3]);
  }
  template <class K>
  void PutSubkeyWords(std::int16_t Row, const Word32 (&W)[4]) {
    S.PutSubkeyWords<K>(Row, W[0], W[1], W[2], W[3]);
  }
  template <class K>
  void MixSubkey(std::int16_t Row, Word32 (&X)[4]) {
    S.MixSubkey<K>(Row, X[0], X[1], X[2], X[3]);
  }
  template <class K>
  void EncryptBlock(const Block128& Input, Block128& Output) {
    S.EncryptBlock<K>(Input, Output);
  }
  template <class K>
  void DecryptBlock(const Block128& Input, Block128& Output) {
    S.DecryptBlock<K>(Input, Output);
  }
  // N blocks side by side (N = 2 to 4).
  template <class K, int N>
  void EncryptBlocks(const Block128* Inputs, Block128* Outputs) {
    S.EncryptBlocks<K, N>(Inputs, Outputs);
  }
  template <class K, int N>
  void DecryptBlocks(const Block128* Inputs, Block128* Outputs) {
    S.DecryptBlocks<K, N>(Inputs, Outputs);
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
