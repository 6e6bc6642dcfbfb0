#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace quenmire {

// Passes decrypted contents on as they arrive, dropping the format's zero
// padding when the plain length is known, without keeping the whole
// contents: the bytes past the recorded length are held back while they are
// all zero (as a count, not as bytes) and given out only when a byte that is
// not zero follows. The bytes given out are those KeptLength keeps.
class PaddingHold {
 public:
  // Returns 0 or the errno of a failed output.
  using Output = std::function<int(std::span<const std::uint8_t>)>;

  PaddingHold(std::optional<std::uint64_t> Recorded, Output Out);
  // Returns 0 or the errno of the output.
  int Add(std::span<const std::uint8_t> Bytes);
  // How many bytes were given out so far: at the end, the kept length.
  std::uint64_t Given() const { return Given_; }

 private:
  int Give(std::span<const std::uint8_t> Bytes);
  int GiveHeldZeros();

  std::optional<std::uint64_t> Recorded_;
  Output Out_;
  std::uint64_t Seen_ = 0;
  std::uint64_t Given_ = 0;
  std::uint64_t HeldZeros_ = 0;
  bool PassAll_ = false;
};

}  // namespace quenmire
