#pragma once
// The Serpent cipher engine. Every 32-bit word operation runs through a bit
// matrix of 32 rows and 4 columns, one byte cell per bit.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Block128.h"
#include "engine/EngineKernels.h"
#include "engine/LockedMemory.h"
#include "engine/ProgressDisplay.h"
#include "engine/Word32.h"

class clsSerpent {
 public:
  // Window may be null: then no display is updated and no events are run.
  explicit clsSerpent(ProgressDisplay* Window = nullptr);
  // Wipes the key-derived state and every buffer that held key or plain text.
  ~clsSerpent();
  clsSerpent(const clsSerpent&) = delete;
  clsSerpent& operator=(const clsSerpent&) = delete;

  // Texts are byte strings: one character per byte, NUL is ordinary.
  std::string EncryptString(const std::string& Text, const std::string& Key, bool OutputInHex);
  // When IsTextInHex is true, Text is replaced by its decoded form first.
  std::string DecryptString(std::string& Text, const std::string& Key, bool IsTextInHex);

  // Raised once per block with the percent (may be changed by the handler;
  // the display shows the value it holds afterwards).
  std::function<void(std::int16_t& Percent)> Progress;

  // ---- Streams: the same block loop over a text that arrives in pieces ----
  // A stream gives exactly the bytes, Progress reports and display updates
  // of EncryptString or DecryptString on the whole text, without the whole
  // text (or its result) ever being in memory at once. Use:
  //   Engine.BeginEncryptStream(Key, TextLength);
  //   while (pieces remain) Written = Engine.StreamPiece(Piece, Output);
  // Offsets and lengths are 64-bit throughout, including the percent.

  // Total length of the encrypted form of TextLength plain bytes: whole
  // 16-byte blocks, at least one.
  static std::uint64_t EncryptedLength(std::uint64_t TextLength);
  // Starts a stream over a text of TextLength bytes that will arrive in
  // pieces, and sets the key (the round keys are derived here). A stream
  // begun earlier and not finished is dropped.
  void BeginEncryptStream(const std::string& Key, std::uint64_t TextLength);
  void BeginDecryptStream(const std::string& Key, std::uint64_t TextLength);
  // Processes the next piece of the text and writes its result to Output;
  // returns how many bytes it wrote.
  // - Every piece but the last has a length that is a multiple of 16; the
  //   pieces together are exactly TextLength bytes. The last piece is the
  //   one that reaches TextLength (for an empty text: one empty piece).
  // - Encrypting, the last piece is zero-padded to whole blocks: the result
  //   is the piece's length rounded up to 16 (16 for an empty text).
  //   Decrypting, the result has the piece's length; a partial last block
  //   follows the rule of DecryptString (its input keeps the previous
  //   block's bytes past the end).
  // - Each block is reported as the whole-text method reports it: Progress,
  //   the display update (decrypting: only when the display's decrypt switch
  //   is on) and DoEvents, once per block in order, with the same percents
  //   and the same last-block rules.
  // - Output must hold the result. A piece that breaks these rules, or one
  //   without a running stream, throws std::logic_error and changes nothing.
  // - An exception from the display propagates and ends the stream.
  // - When the stream ends (its last piece, or an exception), the round keys
  //   and every other trace of key and text in the engine are wiped.
  std::size_t StreamPiece(std::span<const std::uint8_t> Input, std::span<std::uint8_t> Output);

  // ---- Threads ---------------------------------------------------------------
  // How many worker threads compute the blocks of EncryptString,
  // DecryptString and StreamPiece: 0 means one per core. A new object uses
  // one, the calling thread itself. With several, the calling thread is one
  // of them and each of the others has its own bit matrix and copy of the
  // round keys; the results, the Progress reports, the display updates and
  // DoEvents are exactly those of one worker, and all reports happen on the
  // calling thread, in block order.
  // An exception from the display stops the workers before it propagates.
  void SetWorkers(unsigned Count);

 private:
  friend class clsSerpentTestAccess;

  // The key schedule and the block operations of one column kernel. The
  // engine calls them through this table so that the whole cipher, with
  // every word operation inlined, is compiled once per kernel (by the
  // kernel's file, which includes EngineBody.inl).
  struct KernelTable {
    const char* Name;
    std::vector<Word32> (clsSerpent::*ExpandKey)(const Word32 (&KeyWords)[8], std::int16_t Length);
    void (clsSerpent::*EncryptBlock)(const Block128& Input, Block128& Output);
    void (clsSerpent::*DecryptBlock)(const Block128& Input, Block128& Output);
    // GroupLanes blocks side by side.
    void (clsSerpent::*EncryptGroup)(const Block128* Inputs, Block128* Outputs);
    void (clsSerpent::*DecryptGroup)(const Block128* Inputs, Block128* Outputs);
  };
  // How many blocks one group holds; each kernel runs them as groups of
  // K::SideBySide blocks side by side (measured per kernel, see the
  // kernels).
  static constexpr int GroupLanes = 4;
  template <class K>
  static constexpr KernelTable TableOf(const char* Name);
  static const KernelTable PortableTable;
#if QUENMIRE_X86_KERNELS
  static const KernelTable Sse2Table;
  static const KernelTable Avx2Table;
  static const KernelTable GfniTable;
#endif
  // The fastest kernel this processor runs.
  static const KernelTable& BestKernel();

  // ---- Word unit --------------------------------------------------------
  // BitMatrix is stored column by column: BitMatrix[c][r] is the cell in row
  // r of column c. Row r holds bit 31 - r of the word in that column. Each
  // cell holds 0 or 1.
  void ByteToBits(std::uint8_t b);
  void BitsToByte(std::uint8_t& Destination);
  void UnpackByte(std::uint8_t b, std::int16_t k, std::int16_t c);
  void PackByte(std::uint8_t& Destination, std::int16_t k, std::int16_t c);
  // E is Word32, or the kernel's hand-off form K::Word (see EngineKernels.h).
  template <class K, class E = Word32>
  void UnpackWord(const E& W, std::int16_t c);
  template <class K, class E = Word32>
  void PackWord(E& Destination, std::int16_t c);
  // The operations the rounds use take W = Word32 or K::Word for one block,
  // or WordLanes<N, E> for the words of the same position in N independent
  // blocks (see EachLane).
  template <class K, class W = Word32>
  W NotWord(const W& P);
  template <class K, class W = Word32>
  W AndWord(const W& P, const W& Q);
  template <class K, class W = Word32>
  W OrWord(const W& P, const W& Q);
  template <class K, class W = Word32>
  W XorWord(const W& P, const W& Q);
  template <class K, class W = Word32>
  W ShiftLeftWord(const W& P, std::int16_t n);
  template <class K, class W = Word32>
  W ShiftRightWord(const W& P, std::int16_t n);
  template <class K, class W = Word32>
  W RotateLeftWord(const W& P, std::int16_t n);
  template <class K, class W = Word32>
  W RotateRightWord(const W& P, std::int16_t n);
  template <class K>
  Word32 AddWord(const Word32& P, const Word32& Q);
  template <class K>
  Word32 NegateWord(const Word32& P);
  template <class K>
  Word32 SubtractWord(const Word32& P, const Word32& Q);
  template <class K, class W = Word32>
  W SwapBytesWord(const W& P);
  void WordFromByte(Word32& Destination, std::uint8_t b);
  void WordFromBytes(Word32& Destination, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                     std::uint8_t b3);
  template <class K, class E = Word32>
  void CopyWord(const E& Source, E& Destination);

  // Ends every word operation: the cells it wrote must really be in the
  // members afterwards, whatever the optimiser makes of the rest (the empty
  // assembly statement counts as reading both members).
  void SettleMatrix() {
    __asm__ __volatile__("" : : "m"(BitMatrix), "m"(ByteBits));
  }

  // ---- Several blocks side by side ----------------------------------------
  template <int N, class E = Word32>
  struct WordLanes {
    E Lane[N];
  };
  template <class W>
  struct IsLanes : std::false_type {};
  template <int N, class E>
  struct IsLanes<WordLanes<N, E>> : std::true_type {};
  // The state word type of N blocks side by side: the kernel's hand-off form
  // between operations, two blocks to a K::Pair where the kernel has one.
  template <class K, int N, bool Paired = N % 2 == 0 && requires {
    typename K::Pair;
  }
  > struct StateOf {
    using type = std::conditional_t<N == 1, typename K::Word, WordLanes<N, typename K::Word>>;
  };
  template <class K, int N>
  struct StateOf<K, N, true> {
    using type = std::conditional_t<N == 2, typename K::Pair, WordLanes<N / 2, typename K::Pair>>;
  };
  template <class K, int N>
  using LanesOf = typename StateOf<K, N>::type;
  // Op on every lane of P (and Q) in lane order; for a single word, Op once.
  template <class E, class F>
  static E EachLane(const E& P, F&& Op);
  template <int N, class E, class F>
  static WordLanes<N, E> EachLane(const WordLanes<N, E>& P, F&& Op);
  template <class E, class F>
  static E EachLane(const E& P, const E& Q, F&& Op);
  template <int N, class E, class F>
  static WordLanes<N, E> EachLane(const WordLanes<N, E>& P, const WordLanes<N, E>& Q, F&& Op);
  // The stored word P in the form W (in every lane: a round key word or a
  // mask for all blocks).
  template <class K, class W>
  static W Broadcast(const Word32& P);
  // A word's cells held in a register (vector kernels, see WordUnit.inl).
  template <class K, class E>
  auto ColumnIn(const E& W, std::int16_t c);
  template <class K, class E, class C>
  E WordOut(const C& Cells, std::int16_t c);

  // ---- Bytes and texts into words (plain byte moves) ----------------------
  void TextToBytes(std::span<std::uint8_t> Bytes, std::string_view Text, std::size_t Count);
  void BytesToBlock(std::span<Word32> Words, std::span<const std::uint8_t> Bytes,
                    std::size_t Offset, std::size_t Count);
  void BlockToBytes(std::span<const Word32> Words, std::span<std::uint8_t> Bytes,
                    std::size_t Offset, std::size_t Count);

  // ---- S-box networks and linear transforms -----------------------------
#define QUENMIRE_DECLARE_NETWORK(Name) \
  template <class K, class W = Word32> \
  void Name(const W& X0, const W& X1, const W& X2, const W& X3, W& Y0, W& Y1, W& Y2, W& Y3);
  QUENMIRE_DECLARE_NETWORK(SBox0)
  QUENMIRE_DECLARE_NETWORK(SBox1)
  QUENMIRE_DECLARE_NETWORK(SBox2)
  QUENMIRE_DECLARE_NETWORK(SBox3)
  QUENMIRE_DECLARE_NETWORK(SBox4)
  QUENMIRE_DECLARE_NETWORK(SBox5)
  QUENMIRE_DECLARE_NETWORK(SBox6)
  QUENMIRE_DECLARE_NETWORK(SBox7)
  QUENMIRE_DECLARE_NETWORK(InvSBox0)
  QUENMIRE_DECLARE_NETWORK(InvSBox1)
  QUENMIRE_DECLARE_NETWORK(InvSBox2)
  QUENMIRE_DECLARE_NETWORK(InvSBox3)
  QUENMIRE_DECLARE_NETWORK(InvSBox4)
  QUENMIRE_DECLARE_NETWORK(InvSBox5)
  QUENMIRE_DECLARE_NETWORK(InvSBox6)
  QUENMIRE_DECLARE_NETWORK(InvSBox7)
#undef QUENMIRE_DECLARE_NETWORK
  // The forward network Number (0 to 7), or its inverse, from the four words
  // X to the four words Y.
  template <class K, class W = Word32>
  void SBox(int Number, bool Inverse, const W* X, W* Y);
  template <class K, class W = Word32>
  void LinearTransform(W& Word0, W& Word1, W& Word2, W& Word3);
  template <class K, class W = Word32>
  void InverseLinearTransform(W& Word0, W& Word1, W& Word2, W& Word3);

  // ---- Key schedule ------------------------------------------------------
  void SetKey(const std::string& Key);
  template <class K>
  std::vector<Word32> ExpandKey(const Word32 (&KeyWords)[8], std::int16_t Length);
  template <class K>
  void GetSubkeyWords(std::int16_t Row, Word32& W0, Word32& W1, Word32& W2, Word32& W3);
  template <class K>
  void PutSubkeyWords(std::int16_t Row, const Word32& W0, const Word32& W1, const Word32& W2,
                      const Word32& W3);

  // ---- Block encryption and decryption ----------------------------------
  template <class K>
  void EncryptBlock(const Block128& Input, Block128& Output);
  template <class K>
  void DecryptBlock(const Block128& Input, Block128& Output);
  template <class K, class W = Word32>
  void MixSubkey(std::int16_t Row, W& X0, W& X1, W& X2, W& X3);
  // N independent blocks, each with the result EncryptBlock or DecryptBlock
  // gives it, computed with their word operations interleaved. The outputs
  // are written only after all inputs have been read.
  template <class K, int N>
  void EncryptBlocks(const Block128* Inputs, Block128* Outputs);
  template <class K, int N>
  void DecryptBlocks(const Block128* Inputs, Block128* Outputs);
  // GroupLanes blocks, as groups of K::SideBySide blocks side by side.
  template <class K>
  void EncryptGroup(const Block128* Inputs, Block128* Outputs);
  template <class K>
  void DecryptGroup(const Block128* Inputs, Block128* Outputs);
  // The state of N blocks: word j of the state is word 3 - j of each block
  // with its bytes reversed; storing undoes both.
  template <class K, class W, int N>
  void LoadState(const Block128* Inputs, W* State);
  template <class K, class W, int N>
  void StoreState(const W* State, Block128* Outputs);
  // Word 3 - j of the blocks from Blocks on, as the state word W, and back.
  template <class K, class W>
  static W StateWord(const Block128* Blocks, int j);
  template <class K, class W>
  static void PutStateWord(const W& Word, Block128* Blocks, int j);

  // ---- Buffer methods -----------------------------------------------------
  void BytesToText(std::span<const std::uint8_t> Bytes, std::string& Text, std::size_t Count);
  void ResetBuffer();
  void AppendToBuffer(std::string_view Piece, std::int32_t Length);
  std::string BufferToText();
  void GrowStorage(std::size_t Size);
  std::string TextToHex(const std::string& Text);
  std::string HexToText(const std::string& Text);
  // Reports one processed block: raises Progress, updates the display (when
  // decrypting, only if the display's decrypt switch is on), and lets
  // pending window events run.
  void ReportBlock(std::int16_t Percent, bool Decrypting);
  void UpdateDisplay(std::int16_t Percent);
  // Offset / Total * 100 in double precision, rounded to the nearest integer,
  // a value exactly halfway going to the even neighbour.
  static std::int16_t PercentOf(std::uint64_t Offset, std::uint64_t Total);
  // The percent reported for the block at Offset of the running stream.
  std::int16_t BlockPercent(std::uint64_t Offset) const;
  // Overwrites what a command leaves of the key and the texts: the round
  // keys, the bit matrix, ByteBits, the accumulator's storage and the stream
  // state. Runs when EncryptString, DecryptString or a stream ends (also by an
  // exception) and when the object ends.
  void WipeCommandState();
  class CommandEnd;
  // The block loop shared by the whole-text methods and the streams: the
  // blocks of Input (whole blocks; a partial last block only when decrypting)
  // into Output, each reported in order.
  void RunBlocks(std::span<const std::uint8_t> Input, std::span<std::uint8_t> Output);
  void RunBlocksOnWorkers(std::span<const std::uint8_t> Input, std::span<std::uint8_t> Output,
                          std::size_t Blocks);
  Block128 InputBlock(std::span<const std::uint8_t> Input, std::size_t i, const Block128& Carry,
                      bool Decrypting);
  void ComputeBlocks(std::span<const std::uint8_t> Input, std::span<std::uint8_t> Output,
                     std::size_t First, std::size_t Count, const Block128& Carry, bool Decrypting);
  // Reports blocks First to First + Count - 1 of the running piece.
  void ReportBlocks(std::size_t First, std::size_t Count);
  // How many blocks a worker takes at a time: small enough that an abandoned
  // command stops its workers within a few milliseconds, large enough that
  // handing out work costs nothing measurable.
  static constexpr std::size_t TaskBlocks = 256;
  void BeginStream(const std::string& Key, std::uint64_t TextLength, bool Decrypting);

  // The state of the running stream. Total is the length the percents refer
  // to (the encrypted length when encrypting, the text length when
  // decrypting); Offset is where the next block starts. CarryBlock is the
  // input block of the last block processed, which a partial last block of
  // a decryption starts from.
  struct StreamState {
    bool Running = false;
    bool Decrypting = false;
    std::uint64_t TextLength = 0;
    std::uint64_t Total = 0;
    std::uint64_t Offset = 0;
    Block128 CarryBlock = {};
  };

  // ---- Members -------------------------------------------------------------
  alignas(32) std::uint8_t BitMatrix[4][32] = {};
  alignas(8) std::uint8_t ByteBits[8] = {};
  Word32 SubkeyTable[140] = {};
  // Holds key bytes (the key encrypted under itself, the probe's result):
  // locked storage, wiped when given back.
  std::vector<std::uint8_t, LockedAllocator<std::uint8_t>> BufferBytes;  // size: BufferCapacity
  std::int32_t BufferCount = 0;
  std::int32_t BufferCapacity = 0;
  ProgressDisplay* Display;
  const KernelTable* Kernel;
  StreamState Stream;
  unsigned Workers = 1;
  // The object's own pages (round keys, bit matrix, stream state) locked
  // for its life, wherever it lives: declared last, so it ends first.
  MemoryLock OwnPages{this, sizeof(clsSerpent)};
};
