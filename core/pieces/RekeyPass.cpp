#include "core/pieces/RekeyPass.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/format/FileLayout.h"
#include "core/pieces/DescriptorIo.h"
#include "core/pieces/PaddingHold.h"
#include "engine/SecureWipe.h"

namespace quenmire {

namespace {

// Encrypts a text that arrives in pieces of any length: whole blocks go out
// as soon as they are complete, each run of them a stream of its own (no
// block depends on another), and the last partial block is padded at the end.
class BlockEncrypter {
 public:
  BlockEncrypter(clsSerpent& Engine, const std::string& Key, std::size_t PieceLength, int Fd,
                 const FileSystemCalls& Calls)
      : Engine_(Engine), Key_(Key), Fd_(Fd), Calls_(Calls) {
    Text_.reserve(PieceLength + BlockLength);
    Out_.resize(PieceLength + BlockLength);
  }
  BlockEncrypter(const BlockEncrypter&) = delete;
  BlockEncrypter& operator=(const BlockEncrypter&) = delete;
  ~BlockEncrypter() {
    SecureWipe(Text_);
    SecureWipe(Out_);
  }

  int Add(std::span<const std::uint8_t> Bytes) {
    while (!Bytes.empty()) {
      const std::size_t Room = Out_.size() - 16 - Text_.size();
      const std::size_t Count = std::min(Room, Bytes.size());
      Text_.insert(Text_.end(), Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(Count));
      Bytes = Bytes.subspan(Count);
      if (Text_.size() >= Out_.size() - 16) {
        if (const int Error = Flush(Text_.size() / 16 * 16); Error != 0) return Error;
      }
    }
    return 0;
  }
  // Encrypts what is left, padded to whole blocks.
  int Finish() { return Text_.empty() ? 0 : Flush(Text_.size()); }
  std::uint64_t Written() const { return Written_; }

 private:
  int Flush(std::size_t Count) {
    if (Count == 0) return 0;
    Engine_.BeginEncryptStream(Key_, Count);
    const std::size_t Made = Engine_.StreamPiece(std::span(Text_).first(Count), Out_);
    if (const int Error = WriteAll(Fd_, std::span(Out_).first(Made), Calls_); Error != 0) {
      return Error;
    }
    Written_ += Made;
    // The rest (less than a block) moves to the front; what it leaves is wiped.
    const std::size_t Rest = Text_.size() - Count;
    std::memmove(Text_.data(), Text_.data() + Count, Rest);
    std::fill(Text_.begin() + static_cast<std::ptrdiff_t>(Rest), Text_.end(), 0);
    Text_.resize(Rest);
    return 0;
  }

  clsSerpent& Engine_;
  const std::string& Key_;
  int Fd_;
  const FileSystemCalls& Calls_;
  std::vector<std::uint8_t> Text_;
  std::vector<std::uint8_t> Out_;
  std::uint64_t Written_ = 0;
};

}  // namespace

RekeyOutcome RekeyPieces(clsSerpent& Old, const std::string& OldKey, clsSerpent& New,
                         const std::string& NewKey, std::span<const std::uint8_t> Prefix,
                         std::uint64_t Size, std::optional<std::uint64_t> Recorded, int FileFd,
                         int NewFd, std::size_t PieceLength, const FileSystemCalls& Calls) {
  RekeyOutcome Outcome;
  PieceLength = std::max(BlockLength, PieceLength / BlockLength * BlockLength);
  BlockEncrypter Encrypter(New, NewKey, PieceLength, NewFd, Calls);
  const std::span<const std::uint8_t> NewKeyBytes(
      reinterpret_cast<const std::uint8_t*>(NewKey.data()), NewKey.size());
  if (const int Error = Encrypter.Add(NewKeyBytes); Error != 0) {
    Outcome.End = PassEnd::WriteFailed;
    Outcome.Error = Error;
    return Outcome;
  }
  PaddingHold Contents(
      Recorded, [&Encrypter](std::span<const std::uint8_t> Bytes) { return Encrypter.Add(Bytes); });

  PiecewiseCipher Decrypter(Old, true, OldKey, Size);
  PieceSource Input(Prefix, FileFd, Size, Calls);
  // Each piece is read, decrypted and carried over before the next is read:
  // the sink runs the new key's encryption, which the overlapping disk work
  // would take off the calling thread.
  const PassOutcome Pass =
      CipherPieces(Decrypter, Input, [&Contents](auto Bytes) { return Contents.Add(Bytes); },
                   {.PieceLength = PieceLength, .Skip = OldKey.size(), .Overlap = false});
  Outcome.End = Pass.End;
  Outcome.Error = Pass.Error;
  if (Pass.End != PassEnd::Done) return Outcome;
  if (const int Error = Encrypter.Finish(); Error != 0) {
    Outcome.End = PassEnd::WriteFailed;
    Outcome.Error = Error;
    return Outcome;
  }
  Outcome.Carried = Contents.Given();
  Outcome.Written = Encrypter.Written();
  return Outcome;
}

}  // namespace quenmire
