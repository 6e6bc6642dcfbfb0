#include "PieceStream.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <future>
#include <optional>
#include <vector>

#include "SecureWipe.h"
#include "StopSignals.h"

namespace quenmire {

int ReadExactly(int Fd, std::uint8_t* Bytes, std::size_t Count, const FileSystemCalls& Calls) {
  while (Count > 0) {
    const ssize_t Got = Calls.Read(Fd, Bytes, Count);
    if (Got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (Got == 0) return -1;
    Bytes += Got;
    Count -= static_cast<std::size_t>(Got);
  }
  return 0;
}

int WriteAll(int Fd, const std::uint8_t* Bytes, std::size_t Count, const FileSystemCalls& Calls) {
  while (Count > 0) {
    const ssize_t Put = Calls.Write(Fd, Bytes, Count);
    if (Put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (Put == 0) return EIO;
    Bytes += Put;
    Count -= static_cast<std::size_t>(Put);
  }
  return 0;
}

namespace {

// One buffer pair: the bytes read for a piece and what the cipher made of them.
struct Piece {
  std::vector<std::uint8_t> In, Out;
  std::size_t Used = 0;      // bytes of In that hold the piece
  std::size_t Produced = 0;  // bytes of Out that the cipher filled
};

// How a step of disk work ended: Done, or the reason and its errno.
struct DiskStep {
  StreamEnd End = StreamEnd::Done;
  int Error = 0;
};

}  // namespace

StreamEnd StreamPieces(CipherStream& Cipher, Source Input, int FileFd, int NewFd,
                       std::size_t Capacity, std::uint64_t Skip, const FileSystemCalls& Calls,
                       std::uint64_t& Written, DecryptedTail& Tail, int& Error) {
  // Both pairs hold plain text on one side: wiped however the stream ends.
  std::array<Piece, 2> Pieces;
  WipeOnExit<std::vector<std::uint8_t>> Wipe0In(Pieces[0].In), Wipe0Out(Pieces[0].Out),
      Wipe1In(Pieces[1].In), Wipe1Out(Pieces[1].Out);
  for (Piece& P : Pieces) {
    P.In.resize(Capacity);
    P.Out.resize(Capacity);
  }
  Written = 0;

  // The next piece of Input into P.In.
  const auto Fill = [&Input, Capacity, FileFd, &Calls](Piece& P) {
    P.Used = 0;
    while (P.Used < Capacity && !Input.Prefix.empty()) {
      const std::size_t Count = std::min(Capacity - P.Used, Input.Prefix.size());
      std::memcpy(P.In.data() + P.Used, Input.Prefix.data(), Count);
      Input.Prefix = Input.Prefix.subspan(Count);
      P.Used += Count;
    }
    const auto FromFile =
        static_cast<std::size_t>(std::min<std::uint64_t>(Capacity - P.Used, Input.FileLeft));
    if (FromFile > 0) {
      if (const int Failure = ReadExactly(FileFd, P.In.data() + P.Used, FromFile, Calls);
          Failure != 0) {
        return Failure < 0 ? DiskStep{StreamEnd::FileEnded, 0}
                           : DiskStep{StreamEnd::ReadFailed, Failure};
      }
      P.Used += FromFile;
      Input.FileLeft -= FromFile;
    }
    return DiskStep{};
  };
  // What the cipher made of P into the new file, less what is skipped.
  const auto Drain = [&Skip, &Written, &Tail, NewFd, &Calls](const Piece& P) {
    const auto Dropped = static_cast<std::size_t>(std::min<std::uint64_t>(Skip, P.Produced));
    Skip -= Dropped;
    if (const int Failure = WriteAll(NewFd, P.Out.data() + Dropped, P.Produced - Dropped, Calls);
        Failure != 0) {
      return DiskStep{StreamEnd::WriteFailed, Failure};
    }
    Tail.Add({P.Out.data() + Dropped, P.Produced - Dropped});
    Written += P.Produced - Dropped;
    return DiskStep{};
  };
  const auto Failed = [&Error](const DiskStep& Step) {
    Error = Step.Error;
    return Step.End != StreamEnd::Done;
  };

  if (const DiskStep First = Fill(Pieces[0]); Failed(First)) return First.End;
  if (Pieces[0].Used == 0) return StreamEnd::Done;
  for (std::size_t k = 0;; ++k) {
    Piece& Current = Pieces[k % 2];
    Piece& Other = Pieces[(k + 1) % 2];
    const bool Last = Input.Prefix.empty() && Input.FileLeft == 0;
    // Other holds the piece before this one (none at first): written while
    // the cipher works, then Other takes the piece after this one. The
    // future waits for the disk work also when the cipher throws. Where no
    // thread can be started, the library runs the disk work in get() instead.
    // The disk thread starts with the stop signals blocked (see StopSignals.h).
    std::optional<StopSignalsBlocked> Blocked(std::in_place);
    std::future<DiskStep> Disk =
        std::async(std::launch::async | std::launch::deferred, [&, k, Last] {
          if (k > 0) {
            if (const DiskStep Step = Drain(Other); Step.End != StreamEnd::Done) return Step;
          }
          return Last ? DiskStep{} : Fill(Other);
        });
    Blocked.reset();
    Current.Produced = Cipher.Process({Current.In.data(), Current.Used}, Current.Out);
    if (const DiskStep Step = Disk.get(); Failed(Step)) return Step.End;
    if (Last) {
      if (const DiskStep Step = Drain(Current); Failed(Step)) return Step.End;
      return StreamEnd::Done;
    }
  }
}

}  // namespace quenmire
