#include "core/pieces/PiecePass.h"

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "core/format/FileLayout.h"
#include "core/pieces/PieceBuffers.h"
#include "engine/ThreadStart.h"

namespace quenmire {

namespace {

// One buffer pair: the bytes read for a piece and what the cipher made of them.
struct Piece {
  explicit Piece(std::size_t Size) : In(Size), Out(Size) {}
  PieceBuffer In, Out;       // wiped when they are handed back, however the pass ends
  std::size_t Used = 0;      // bytes of In that hold the piece
  std::size_t Produced = 0;  // bytes of Out that the cipher filled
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

// The buffer size for pieces of PieceLength bytes (whole blocks) of a text
// of Total bytes, where that is known: no more than the text needs, rounded
// up to whole blocks (one block at least: the encrypted form of an empty
// text).
std::size_t BufferLength(std::optional<std::uint64_t> Total, std::size_t PieceLength) {
  if (!Total || *Total >= PieceLength) return PieceLength;
  return static_cast<std::size_t>(PaddedLength(*Total));
}

}  // namespace

PassOutcome CipherPieces(PiecewiseCipher& Cipher, PieceSource& Input, const PieceSink& Output,
                         const PassPlan& Plan) {
  const std::size_t Size = BufferLength(
      Input.Length(), std::max(BlockLength, Plan.PieceLength / BlockLength * BlockLength));
  // A text of one piece needs one pair; the second serves the disk work
  // that overlaps the cipher's.
  std::array<std::optional<Piece>, 2> Pieces;
  Pieces[0].emplace(Size);
  PassOutcome Outcome;

  const auto Fill = [&Input](Piece& P) { return Input.Fill(P.In.Bytes(), P.Used); };
  // What the cipher made of P to the sink, less what is skipped.
  KeySkip KeyStart(Plan.Skip);
  const auto Drain = [&KeyStart, &Outcome, &Output](const Piece& P) {
    const std::size_t Dropped = KeyStart.Drop(P.Produced);
    const std::span<const std::uint8_t> Bytes(P.Out.Data() + Dropped, P.Produced - Dropped);
    if (const int Failure = Output(Bytes); Failure != 0) {
      return DiskStep{PassEnd::WriteFailed, Failure};
    }
    Outcome.Written += Bytes.size();
    return DiskStep{};
  };
  const auto Ends = [&Outcome](const DiskStep& Step) {
    Outcome.End = Step.End;
    Outcome.Error = Step.Error;
    return Step.End != PassEnd::Done;
  };
  const auto Process = [&Cipher](Piece& P) {
    P.Produced = Cipher.Process({P.In.Data(), P.Used}, P.Out.Bytes());
  };
  const auto Partial = [&Plan](const Piece& P) {
    return Plan.WholeBlocks && P.Used % BlockLength != 0;
  };

  if (Ends(Fill(*Pieces[0]))) return Outcome;
  if (Plan.CheckFirst) {
    if (const int Refusal = Plan.CheckFirst({Pieces[0]->In.Data(), Pieces[0]->Used});
        Refusal != 0) {
      return {PassEnd::FirstRefused, Refusal, 0};
    }
  }
  if (Pieces[0]->Used == 0) return Outcome;

  if (!Plan.Overlap) {
    for (Piece& Current = *Pieces[0];;) {
      if (Partial(Current)) return {PassEnd::EndedInsideBlock, 0, Outcome.Written};
      Process(Current);
      if (Ends(Drain(Current)) || Input.Ended() || Ends(Fill(Current))) return Outcome;
    }
  }
  for (std::size_t k = 0;; ++k) {
    Piece& Current = *Pieces[k % 2];
    std::optional<Piece>& Other = Pieces[(k + 1) % 2];
    const bool Last = Input.Ended();
    if (!Last && !Other) Other.emplace(Size);
    if (Partial(Current)) {
      // The pieces before it still go out.
      if (k > 0 && Ends(Drain(*Other))) return Outcome;
      return {PassEnd::EndedInsideBlock, 0, Outcome.Written};
    }
    // Other holds the piece before this one (none at first): given to the
    // sink while the cipher works, then Other takes the piece after this
    // one. A text of one piece has no such work. The disk work is waited
    // for also when the cipher throws.
    std::optional<DiskWork> Disk;
    if (k > 0 || !Last) {
      Disk.emplace([&, k, Last] {
        if (k > 0) {
          if (const DiskStep Step = Drain(*Other); Step.End != PassEnd::Done) return Step;
        }
        return Last ? DiskStep{} : Fill(*Other);
      });
    }
    Process(Current);
    if (Disk && Ends(Disk->Outcome())) return Outcome;
    if (Last) {
      Ends(Drain(Current));
      return Outcome;
    }
  }
}

}  // namespace quenmire
