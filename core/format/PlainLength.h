#pragma once
// The length of a file's plain contents, kept beside its encrypted form in
// an extended attribute, and what decryption keeps of its output.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/FileSystemCalls.h"

namespace quenmire {

// The format stores no length: decryption gives the contents followed by the
// zero bytes that filled the last block. Encrypt records the plain length in
// this attribute, and Decrypt, when it is there and agrees with what was
// decrypted, gives back exactly that many bytes. The encrypted bytes are not
// touched: a file without it (copied elsewhere, or made by another program)
// decrypts by the format's own rule.
// The attribute's name; its value is the length in decimal digits.
inline constexpr const char* PlainLengthAttribute = "user.quenmire.plain-length";

std::string PlainLengthValue(std::uint64_t Length);
// The length an attribute value states: only plain decimal digits with no
// sign, no blank and no overflow count.
std::optional<std::uint64_t> ParsePlainLengthValue(std::span<const char> Value);

// What decryption has produced so far: how long it is, and where its last
// byte that is not zero ends.
class DecryptedTail {
 public:
  void Add(std::span<const std::uint8_t> Bytes);
  std::uint64_t Length() const { return Length_; }
  std::uint64_t NonZeroEnd() const { return NonZeroEnd_; }

 private:
  std::uint64_t Length_ = 0;
  std::uint64_t NonZeroEnd_ = 0;
};

// How many bytes of the decrypted contents to keep: the recorded length when
// it is not beyond them and every byte past it is zero (that is, only the
// format's padding is dropped); otherwise all of them.
std::uint64_t KeptLength(std::optional<std::uint64_t> Recorded, const DecryptedTail& Tail);

// The plain length recorded on the encrypted file open as Fd, if any. A file
// system without extended attributes, or a value that cannot be read, gives
// none.
std::optional<std::uint64_t> RecordedPlainLength(int Fd, const FileSystemCalls& Calls);

// Records the plain length on the encrypted file open as Fd. The attribute
// only spares the user the format's zero padding after a decryption; where it
// cannot be stored (no extended attributes there, no room for one), the file
// is still complete and decrypts by the format's rule, so a failure is not
// one of the command's.
void RecordPlainLength(int Fd, std::uint64_t Length, const FileSystemCalls& Calls);

}  // namespace quenmire
