#pragma once
// What every fuzz target shares: a property check that stops the run (so that
// libFuzzer keeps the input that broke it) and a reader that splits the
// fuzzer's bytes into fields.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Stops the run when Condition is false. What says which property failed; it
// never contains the input, which libFuzzer saves on its own.
#define FUZZ_CHECK(Condition, What)                                          \
  do {                                                                       \
    if (!(Condition)) FuzzCheckFailed(__FILE__, __LINE__, #Condition, What); \
  } while (false)

[[noreturn]] inline void FuzzCheckFailed(const char* File, int Line, const char* Condition,
                                         const char* What) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n  (%s)\n", File, Line, What, Condition);
  std::fflush(stderr);
  std::abort();
}

// Takes fields off the front of the fuzzer's input.
class FuzzReader {
 public:
  FuzzReader(const std::uint8_t* Data, std::size_t Size) : Data(Data), Size(Size) {}

  // The next byte, or 0 when the input is used up.
  std::uint8_t Byte() { return Position < Size ? Data[Position++] : 0; }
  // The next Count bytes, fewer when the input ends first.
  std::string Bytes(std::size_t Count) {
    const std::size_t Taken = Count < Size - Position ? Count : Size - Position;
    std::string Result(reinterpret_cast<const char*>(Data) + Position, Taken);
    Position += Taken;
    return Result;
  }
  // Everything not taken yet.
  std::string Rest() { return Bytes(Size - Position); }
  bool Empty() const { return Position == Size; }

 private:
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t Position = 0;
};
