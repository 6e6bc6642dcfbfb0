// Streams: a text that arrives in pieces goes through the same block loop as
// a whole text, with the same results and the same reports.

#include <stdexcept>

#include "engine/TextLayout.h"
#include "engine/clsSerpent.h"

std::uint64_t clsSerpent::EncryptedLength(std::uint64_t TextLength) {
  return PaddedLength(TextLength);
}

void clsSerpent::BeginEncryptStream(const std::string& Key, std::uint64_t TextLength) {
  BeginStream(Key, TextLength, false);
}

void clsSerpent::BeginDecryptStream(const std::string& Key, std::uint64_t TextLength) {
  BeginStream(Key, TextLength, true);
}

// The percents of an encryption refer to the padded length, those of a
// decryption to the text's own length.
void clsSerpent::BeginStream(const std::string& Key, std::uint64_t TextLength, bool Decrypting) {
  Stream = StreamState{};
  SetKey(Key);
  Stream.Decrypting = Decrypting;
  Stream.TextLength = TextLength;
  Stream.Total = Decrypting ? TextLength : EncryptedLength(TextLength);
  Stream.Running = true;
}

std::size_t clsSerpent::StreamPiece(std::span<const std::uint8_t> Input,
                                    std::span<std::uint8_t> Output) {
  if (!Stream.Running) throw std::logic_error("StreamPiece: no stream is running");
  const std::uint64_t Left = Stream.TextLength - Stream.Offset;
  if (Input.size() > Left) throw std::logic_error("StreamPiece: the piece goes past the text");
  const bool Last = Input.size() == Left;
  if (!Last && Input.size() % 16 != 0)
    throw std::logic_error("StreamPiece: only the last piece may end inside a block");
  const std::size_t Written = Last && !Stream.Decrypting
                                  ? static_cast<std::size_t>(EncryptedLength(Input.size()))
                                  : Input.size();
  if (Output.size() < Written) throw std::logic_error("StreamPiece: the output is too small");

  try {
    RunBlocks(Input, Output.first(Written));
  } catch (...) {
    WipeCommandState();
    throw;
  }
  Stream.Offset += Input.size();
  if (Last) WipeCommandState();
  return Written;
}
