#include "PiecePass.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "KeySkip.h"
#include "PieceBuffers.h"
#include "ThreadStart.h"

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
  explicit Piece(std::size_t Size) : In(Size), Out(Size) {}
  PieceBuffer In, Out;       // wiped when they are handed back, however the pass ends
  std::size_t Used = 0;      // bytes of In that hold the piece
  std::size_t Produced = 0;  // bytes of Out that the cipher filled
};

// How a step of disk work ended: Done, or the reason and its errno.
struct DiskStep {
  PassEnd End = PassEnd::Done;
  int Error = 0;
};

// The disk work of one round: on a thread of its own while the cipher works
// on the calling thread, or, where no thread can be started, on the calling
// thread when its outcome is asked for. An exception from it is passed on
// to the calling thread there.
class DiskWork {
 public:
  explicit DiskWork(std::function<DiskStep()> Step) : Step_(std::move(Step)) {
    try {
      Thread_ = StartThread([this] { Run(); });
    } catch (const std::system_error&) {
      // Outcome() does the work.
    }
  }
  DiskWork(const DiskWork&) = delete;
  DiskWork& operator=(const DiskWork&) = delete;

  DiskStep Outcome() {
    if (Thread_.joinable()) {
      Thread_.join();
    } else {
      Run();
    }
    if (Failure_ != nullptr) std::rethrow_exception(Failure_);
    return Outcome_;
  }

 private:
  void Run() {
    try {
      Outcome_ = Step_();
    } catch (...) {
      Failure_ = std::current_exception();
    }
  }

  std::function<DiskStep()> Step_;
  DiskStep Outcome_;
  std::exception_ptr Failure_;
  std::jthread Thread_;  // last: joined, when the cipher threw, before the rest goes
};

// The buffer size for pieces of at most Capacity bytes (a multiple of 16)
// of a text of Total bytes: no more than the text needs, rounded up to
// whole blocks (one block at least: the encrypted form of an empty text).
std::size_t PieceSize(std::uint64_t Total, std::size_t Capacity) {
  if (Total >= Capacity) return Capacity;
  return std::max<std::size_t>(16, static_cast<std::size_t>((Total + 15) / 16 * 16));
}

}  // namespace

PassEnd CipherPieces(PiecewiseCipher& Cipher, Source Input, int FileFd, int NewFd,
                       std::size_t Capacity, std::uint64_t Skip, const FileSystemCalls& Calls,
                       std::uint64_t& Written, DecryptedTail& Tail, int& Error) {
  const std::uint64_t Total = Input.Prefix.size() + Input.FileLeft;
  const std::size_t Size = PieceSize(Total, Capacity);
  // A text of one piece needs one pair; the second serves the disk work
  // that overlaps the cipher's.
  std::array<Piece, 2> Pieces{Piece(Size), Piece(Total > Size ? Size : 0)};
  Written = 0;

  // The next piece of Input into P.In.
  const auto Fill = [&Input, Size, FileFd, &Calls](Piece& P) {
    P.Used = 0;
    while (P.Used < Size && !Input.Prefix.empty()) {
      const std::size_t Count = std::min(Size - P.Used, Input.Prefix.size());
      std::memcpy(P.In.Data() + P.Used, Input.Prefix.data(), Count);
      Input.Prefix = Input.Prefix.subspan(Count);
      P.Used += Count;
    }
    const auto FromFile =
        static_cast<std::size_t>(std::min<std::uint64_t>(Size - P.Used, Input.FileLeft));
    if (FromFile > 0) {
      if (const int Failure = ReadExactly(FileFd, P.In.Data() + P.Used, FromFile, Calls);
          Failure != 0) {
        return Failure < 0 ? DiskStep{PassEnd::FileEnded, 0}
                           : DiskStep{PassEnd::ReadFailed, Failure};
      }
      P.Used += FromFile;
      Input.FileLeft -= FromFile;
    }
    return DiskStep{};
  };
  // What the cipher made of P into the new file, less what is skipped.
  KeySkip KeyStart(Skip);
  const auto Drain = [&KeyStart, &Written, &Tail, NewFd, &Calls](const Piece& P) {
    const std::size_t Dropped = KeyStart.Drop(P.Produced);
    if (const int Failure = WriteAll(NewFd, P.Out.Data() + Dropped, P.Produced - Dropped, Calls);
        Failure != 0) {
      return DiskStep{PassEnd::WriteFailed, Failure};
    }
    Tail.Add({P.Out.Data() + Dropped, P.Produced - Dropped});
    Written += P.Produced - Dropped;
    return DiskStep{};
  };
  const auto Failed = [&Error](const DiskStep& Step) {
    Error = Step.Error;
    return Step.End != PassEnd::Done;
  };

  if (const DiskStep First = Fill(Pieces[0]); Failed(First)) return First.End;
  if (Pieces[0].Used == 0) return PassEnd::Done;
  for (std::size_t k = 0;; ++k) {
    Piece& Current = Pieces[k % 2];
    Piece& Other = Pieces[(k + 1) % 2];
    const bool Last = Input.Prefix.empty() && Input.FileLeft == 0;
    // Other holds the piece before this one (none at first): written while
    // the cipher works, then Other takes the piece after this one. A text of
    // one piece has no such work. The disk work is waited for also when the
    // cipher throws.
    std::optional<DiskWork> Disk;
    if (k > 0 || !Last) {
      Disk.emplace([&, k, Last] {
        if (k > 0) {
          if (const DiskStep Step = Drain(Other); Step.End != PassEnd::Done) return Step;
        }
        return Last ? DiskStep{} : Fill(Other);
      });
    }
    Current.Produced = Cipher.Process({Current.In.Data(), Current.Used}, Current.Out.Bytes());
    if (Disk) {
      if (const DiskStep Step = Disk->Outcome(); Failed(Step)) return Step.End;
    }
    if (Last) {
      if (const DiskStep Step = Drain(Current); Failed(Step)) return Step.End;
      return PassEnd::Done;
    }
  }
}

}  // namespace quenmire
