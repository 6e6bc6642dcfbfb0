// EncryptString and DecryptString: a whole text in 16-byte blocks (ECB), with
// the Progress event and the progress display after every block. Both are a
// stream of one piece: the block loop is the one streams use.
//
// The engine catches nothing: an exception from the display (a window closed
// in the middle of a command) or std::bad_alloc reaches the caller, so that no
// partial result is ever mistaken for a finished one.

#include "engine/SecureWipe.h"
#include "engine/clsSerpent.h"

// Wipes the engine's command state when a whole-text method ends, however
// it ends.
class clsSerpent::CommandEnd {
 public:
  explicit CommandEnd(clsSerpent& Owner) : Engine(Owner) {}
  CommandEnd(const CommandEnd&) = delete;
  CommandEnd& operator=(const CommandEnd&) = delete;
  ~CommandEnd() { Engine.WipeCommandState(); }

 private:
  clsSerpent& Engine;
};

// The text is padded with zero bytes to whole blocks, at least one.
std::string clsSerpent::EncryptString(const std::string& Text, const std::string& Key,
                                      bool OutputInHex) {
  const std::size_t L = Text.size();
  const auto P = static_cast<std::size_t>(EncryptedLength(L));
  std::vector<std::uint8_t> PlainBytes(P, 0);
  std::vector<std::uint8_t> CipherBytes(P, 0);
  const WipeOnExit WipePlain(PlainBytes);
  const CommandEnd End(*this);

  BeginEncryptStream(Key, L);
  TextToBytes(PlainBytes, Text, P);
  StreamPiece(std::span<const std::uint8_t>(PlainBytes).first(L), CipherBytes);

  std::string Result;
  BytesToText(CipherBytes, Result, P);
  if (OutputInHex) Result = TextToHex(Result);
  return Result;
}

// A text whose length is not a multiple of 16 ends in a partial block: its
// input keeps the previous block's bytes past the text's end, and only the
// bytes that fit are stored. The result always has one character per input
// byte; the zero bytes of the encryption's padding come back as NULs.
std::string clsSerpent::DecryptString(std::string& Text, const std::string& Key, bool IsTextInHex) {
  if (IsTextInHex) Text = HexToText(Text);
  const std::size_t n = Text.size();
  std::vector<std::uint8_t> CipherBytes(n, 0);
  std::vector<std::uint8_t> PlainBytes(n, 0);
  const WipeOnExit WipePlain(PlainBytes);
  const CommandEnd End(*this);

  TextToBytes(CipherBytes, Text, n);
  BeginDecryptStream(Key, n);
  StreamPiece(CipherBytes, PlainBytes);

  std::string Result;
  BytesToText(PlainBytes, Result, n);
  return Result;
}
