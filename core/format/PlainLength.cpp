/*
 * Writes and reads the plain length as a decimal extended attribute and works out how much of a
 * decryption's output to keep. DecryptedTail is fed each decrypted piece in order, and KeptLength
 * then weighs its totals against the recorded value.
 */
#include "core/format/PlainLength.h"

#include <algorithm>
#include <limits>

namespace quenmire {

std::string PlainLengthValue(std::uint64_t Length) {
  return std::to_string(Length);
}

std::optional<std::uint64_t> ParsePlainLengthValue(std::span<const char> Value) {
  if (Value.empty() || Value.size() > 20) return std::nullopt;
  std::uint64_t Length = 0;
  constexpr std::uint64_t Largest = std::numeric_limits<std::uint64_t>::max();
  for (const char Character : Value) {
    if (Character < '0' || Character > '9') return std::nullopt;
    const auto Digit = static_cast<std::uint64_t>(Character - '0');
    // Refuses before Length * 10 + Digit could pass the maximum: with Length 1844674407370955161,
    // digit 5 is accepted and digit 6 is refused.
    if (Length > (Largest - Digit) / 10) return std::nullopt;
    Length = Length * 10 + Digit;
  }
  return Length;
}

void DecryptedTail::Add(std::span<const std::uint8_t> Bytes) {
  const auto LastNonZero =
      std::find_if(Bytes.rbegin(), Bytes.rend(), [](std::uint8_t Byte) { return Byte != 0; });
  if (LastNonZero != Bytes.rend()) {
    // The offset one past the last nonzero byte of the whole output: with Length_ 32 and a piece
    // 00 07 00 00, it becomes 34. An all-zero piece leaves it unchanged.
    NonZeroEnd_ = Length_ + static_cast<std::uint64_t>(Bytes.rend() - LastNonZero);
  }
  Length_ += Bytes.size();
}

std::uint64_t KeptLength(std::optional<std::uint64_t> Recorded, const DecryptedTail& Tail) {
  // With a recorded length of 5 and 16 decrypted bytes whose last nonzero byte ends at 5, 5 bytes
  // are kept; a nonzero byte at offset 9 would keep all 16.
  if (!Recorded || *Recorded > Tail.Length() || Tail.NonZeroEnd() > *Recorded) {
    return Tail.Length();
  }
  return *Recorded;
}

std::optional<std::uint64_t> RecordedPlainLength(int Fd, const FileSystemCalls& Calls) {
  char Value[32];
  const ssize_t Size = Calls.FGetXattr(Fd, PlainLengthAttribute, Value, sizeof Value);
  if (Size < 0) return std::nullopt;
  return ParsePlainLengthValue({Value, static_cast<std::size_t>(Size)});
}

void RecordPlainLength(int Fd, std::uint64_t Length, const FileSystemCalls& Calls) {
  const std::string Value = PlainLengthValue(Length);
  Calls.FSetXattr(Fd, PlainLengthAttribute, Value.data(), Value.size(), 0);
}

}  // namespace quenmire
