/*
 * Hands out a pass's text piece by piece: first the in-memory prefix, then bytes from the
 * descriptor. With a known length, each piece is capped at what remains and read exactly, so a
 * file that ends early is FileEnded. Without a known length, the input is read until it ends.
 */
#include "core/pieces/PieceSource.h"

#include <algorithm>
#include <cstring>

#include "core/pieces/DescriptorIo.h"

namespace quenmire {

PieceSource::PieceSource(std::span<const std::uint8_t> Prefix, int Fd,
                         std::optional<std::uint64_t> Length, const FileSystemCalls& Calls)
    : Prefix_(Prefix), Fd_(Fd), Length_(Length), Ended_(Length == 0), Calls_(Calls) {}

DiskStep PieceSource::Fill(std::span<std::uint8_t> Piece, std::size_t& Used) {
  Used = 0;
  // The prefix counts toward Length. For example, with Length 10, 8 bytes given and a 4096-byte
  // piece, the piece shrinks to 2 bytes.
  if (Length_) Piece = Piece.first(std::min<std::uint64_t>(Piece.size(), *Length_ - Given_));
  const std::size_t FromPrefix = std::min(Piece.size(), Prefix_.size());
  if (FromPrefix > 0) std::memcpy(Piece.data(), Prefix_.data(), FromPrefix);
  Prefix_ = Prefix_.subspan(FromPrefix);
  Used = FromPrefix;
  const std::span<std::uint8_t> FromFd = Piece.subspan(FromPrefix);
  if (Length_) {
    if (const int Failure = ReadExactly(Fd_, FromFd.data(), FromFd.size(), Calls_); Failure != 0) {
      // ReadExactly's -1 means the file ended early; any other non-zero value is the errno of the
      // failed read.
      return Failure < 0 ? DiskStep{PassEnd::FileEnded, 0} : DiskStep{PassEnd::ReadFailed, Failure};
    }
    Used += FromFd.size();
    Given_ += Used;
    Ended_ = Given_ == *Length_;
    return {};
  }
  const ReadOutcome Read = ReadUpTo(Fd_, FromFd, Calls_);
  if (Read.Error != 0) return {PassEnd::ReadFailed, Read.Error};
  Used += Read.Got;
  Given_ += Used;
  // A read that fills the piece leaves Ended_ false even when the input ends exactly there, so the
  // next Fill gives 0 bytes and marks the end.
  Ended_ = Read.Got < FromFd.size();
  return {};
}

}  // namespace quenmire
