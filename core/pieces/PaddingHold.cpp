#include "core/pieces/PaddingHold.h"

#include <algorithm>
#include <array>

namespace quenmire {

PaddingHold::PaddingHold(std::optional<std::uint64_t> Recorded, Output Out)
    : Recorded_(Recorded), Out_(std::move(Out)), PassAll_(!Recorded) {}

int PaddingHold::Add(std::span<const std::uint8_t> Bytes) {
  const std::uint64_t Start = Seen_;
  Seen_ += Bytes.size();
  if (PassAll_) return Give(Bytes);
  // The part before the recorded length always goes out.
  const std::uint64_t Before =
      *Recorded_ > Start ? std::min<std::uint64_t>(*Recorded_ - Start, Bytes.size()) : 0;
  if (const int Error = Give(Bytes.first(static_cast<std::size_t>(Before))); Error != 0) {
    return Error;
  }
  const std::span<const std::uint8_t> Past = Bytes.subspan(static_cast<std::size_t>(Before));
  if (std::all_of(Past.begin(), Past.end(), [](std::uint8_t Byte) { return Byte == 0; })) {
    HeldZeros_ += Past.size();
    return 0;
  }
  // Not padding: the recorded length does not describe these contents, and
  // all of them go out, the zeros held back first.
  PassAll_ = true;
  if (const int Error = GiveHeldZeros(); Error != 0) return Error;
  return Give(Past);
}

int PaddingHold::Give(std::span<const std::uint8_t> Bytes) {
  if (Bytes.empty()) return 0;
  if (const int Error = Out_(Bytes); Error != 0) return Error;
  Given_ += Bytes.size();
  return 0;
}

int PaddingHold::GiveHeldZeros() {
  static const std::array<std::uint8_t, 4096> Zeros{};
  while (HeldZeros_ > 0) {
    const std::size_t Count =
        static_cast<std::size_t>(std::min<std::uint64_t>(HeldZeros_, Zeros.size()));
    if (const int Error = Give(std::span(Zeros).first(Count)); Error != 0) return Error;
    HeldZeros_ -= Count;
  }
  return 0;
}

}  // namespace quenmire
