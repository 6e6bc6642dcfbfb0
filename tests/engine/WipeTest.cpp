// The engine wipes what a command leaves of the key and the texts: round
// keys, bit matrix, ByteBits, stream state and accumulator, when the command
// ends (normally or by an exception) and when the object ends.

#include <algorithm>
#include <new>
#include <stdexcept>

#include "tests/engine/EngineTestSupport.h"

namespace {

bool AllZero(const void* Memory, std::size_t Size) {
  const auto* Bytes = static_cast<const std::uint8_t*>(Memory);
  return std::all_of(Bytes, Bytes + Size, [](std::uint8_t b) { return b == 0; });
}

// Every member that held key-derived or text bytes is zero.
void ExpectWiped(clsSerpentTestAccess& Access, const char* After) {
  EXPECT_TRUE(AllZero(Access.SubkeyTable(), sizeof(Word32) * 140)) << After << ": SubkeyTable";
  EXPECT_TRUE(AllZero(Access.BitMatrix(), 128)) << After << ": BitMatrix";
  EXPECT_TRUE(AllZero(Access.ByteBits(), 8)) << After << ": ByteBits";
  EXPECT_TRUE(AllZero(&Access.StreamCarryBlock(), sizeof(Block128))) << After << ": stream block";
  EXPECT_TRUE(AllZero(Access.BufferBytes().data(), Access.BufferBytes().size()))
      << After << ": accumulator";
}

TEST(Wipe, WholeTextMethodsLeaveNoKeyOrTextBehind) {
  clsSerpent Engine;
  clsSerpentTestAccess Access(Engine);
  const std::string Text = "plain contents that must not stay behind";
  std::string Cipher = Engine.EncryptString(Text, "a secret key", false);
  ExpectWiped(Access, "EncryptString");
  std::string Hex = Engine.EncryptString(Text, "a secret key", true);
  ExpectWiped(Access, "EncryptString in hexadecimal");
  EXPECT_EQ(Engine.DecryptString(Cipher, "a secret key", false).substr(0, Text.size()), Text);
  ExpectWiped(Access, "DecryptString");
  Engine.DecryptString(Hex, "a secret key", true);
  ExpectWiped(Access, "DecryptString from hexadecimal");
}

TEST(Wipe, StreamsWipeWhenTheyEndAndNotBefore) {
  for (const bool Decrypt : {false, true}) {
    clsSerpent Engine;
    clsSerpentTestAccess Access(Engine);
    const std::string Text(40, 'p');
    std::uint8_t Out[48];
    if (Decrypt)
      Engine.BeginDecryptStream("a secret key", Text.size());
    else
      Engine.BeginEncryptStream("a secret key", Text.size());
    Engine.StreamPiece(AsBytes(Text).first(32), Out);
    // While the stream runs, it holds the round keys and its last block.
    EXPECT_FALSE(AllZero(Access.SubkeyTable(), sizeof(Word32) * 140));
    EXPECT_FALSE(AllZero(&Access.StreamCarryBlock(), sizeof(Block128)));
    Engine.StreamPiece(AsBytes(Text).subspan(32), Out);
    ExpectWiped(Access, Decrypt ? "a finished decrypt stream" : "a finished encrypt stream");
  }
}

// A window closed in the middle of a command: the exception ends it, and the
// state is wiped all the same.
TEST(Wipe, AbandonedCommandsAreWipedToo) {
  ClosingDisplay Display(2);
  clsSerpent Engine(&Display);
  clsSerpentTestAccess Access(Engine);
  EXPECT_THROW(Engine.EncryptString(std::string(64, 'a'), "a secret key", false),
               std::runtime_error);
  ExpectWiped(Access, "an abandoned EncryptString");

  Display.EventRuns = 0;
  const std::string Text(64, 'b');
  std::uint8_t Out[64];
  Engine.BeginDecryptStream("a secret key", Text.size());
  EXPECT_THROW(Engine.StreamPiece(AsBytes(Text), Out), std::runtime_error);
  ExpectWiped(Access, "an abandoned stream");
}

// The destructor wipes a stream that never finished: the object's storage
// holds no round key afterwards.
TEST(Wipe, DestructorWipesAnUnfinishedStream) {
  alignas(clsSerpent) std::uint8_t Storage[sizeof(clsSerpent)];
  auto* Engine = new (Storage) clsSerpent;
  clsSerpentTestAccess Access(*Engine);
  Engine->BeginEncryptStream("a secret key", 64);
  const auto Offset =
      static_cast<std::size_t>(reinterpret_cast<std::uint8_t*>(Access.SubkeyTable()) - Storage);
  ASSERT_FALSE(AllZero(Storage + Offset, sizeof(Word32) * 140));
  Engine->~clsSerpent();
  EXPECT_TRUE(AllZero(Storage + Offset, sizeof(Word32) * 140));
}

}  // namespace
