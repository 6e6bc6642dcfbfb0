#pragma once
// The cipher step of a rekey: the encrypted file is decrypted under its old
// key and encrypted under the new one in one pass (NameOverOriginal.h gives
// the result the original's own name).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/FileSystemCalls.h"
#include "core/pieces/PiecePass.h"
#include "engine/clsSerpent.h"

namespace quenmire {

struct RekeyOutcome {
  PassEnd End = PassEnd::Done;
  int Error = 0;              // errno of a failed read or write
  std::uint64_t Carried = 0;  // plain bytes carried over
  std::uint64_t Written = 0;  // bytes of the new encrypted file
};

// Reads the rest of the file (Prefix holds the bytes read before), decrypts
// it with Old (its stream over Size bytes begun here under OldKey), drops the
// old key and the format's padding where Recorded says how long the contents
// are, and writes the key NewKey followed by the contents, encrypted with
// New, to NewFd. Pieces of PieceLength bytes (whole blocks), each read,
// decrypted and carried over before the next is read.
RekeyOutcome RekeyPieces(clsSerpent& Old, const std::string& OldKey, clsSerpent& New,
                         const std::string& NewKey, std::span<const std::uint8_t> Prefix,
                         std::uint64_t Size, std::optional<std::uint64_t> Recorded, int FileFd,
                         int NewFd, std::size_t PieceLength, const FileSystemCalls& Calls);

}  // namespace quenmire
