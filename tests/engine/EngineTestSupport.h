#pragma once
// Shared helpers of the engine tests: words from numbers and back, the list
// of column kernels, and a recorder that stands in for the progress display.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/ProgressDisplay.h"
#include "engine/Word32.h"
#include "engine/clsSerpent.h"
#include "engine/clsSerpentTestAccess.h"

// The word whose numeric value (byte 0 most significant) is Value.
inline Word32 W(std::uint32_t Value) {
  return Word32{{static_cast<std::uint8_t>(Value >> 24), static_cast<std::uint8_t>(Value >> 16),
                 static_cast<std::uint8_t>(Value >> 8), static_cast<std::uint8_t>(Value)}};
}

// The numeric value of a word.
inline std::uint32_t ValueOf(const Word32& Word) {
  return static_cast<std::uint32_t>(Word.Bytes[0]) << 24 |
         static_cast<std::uint32_t>(Word.Bytes[1]) << 16 |
         static_cast<std::uint32_t>(Word.Bytes[2]) << 8 | Word.Bytes[3];
}

inline bool operator==(const Word32& A, const Word32& B) {
  return ValueOf(A) == ValueOf(B);
}
inline void PrintTo(const Word32& Word, std::ostream* Out) {
  char Text[11];
  std::snprintf(Text, sizeof Text, "0x%08X", ValueOf(Word));
  *Out << Text;
}

// Whether this processor can run kernel K, and making an engine use it.
template <class K>
bool KernelRuns();
template <class K>
void UseKernel(clsSerpentTestAccess& Access);

template <>
inline bool KernelRuns<PortableKernel>() {
  return true;
}
template <>
inline void UseKernel<PortableKernel>(clsSerpentTestAccess& Access) {
  Access.UsePortableKernel();
}
#if QUENMIRE_X86_KERNELS
template <>
inline bool KernelRuns<Sse2Kernel>() {
  return true;
}
template <>
inline void UseKernel<Sse2Kernel>(clsSerpentTestAccess& Access) {
  Access.UseSse2Kernel();
}
template <>
inline bool KernelRuns<Avx2Kernel>() {
  return __builtin_cpu_supports("avx2");
}
template <>
inline void UseKernel<Avx2Kernel>(clsSerpentTestAccess& Access) {
  Access.UseAvx2Kernel();
}
template <>
inline bool KernelRuns<GfniKernel>() {
  return ProcessorRunsGfniKernel();
}
template <>
inline void UseKernel<GfniKernel>(clsSerpentTestAccess& Access) {
  Access.UseGfniKernel();
}
#endif

// Typed tests run once per kernel; the kernels are only declared here, so the
// test types are tags that name them.
template <class K>
struct On {
  using Kernel = K;
};
#if QUENMIRE_X86_KERNELS
using AllKernels = ::testing::Types<On<PortableKernel>, On<Sse2Kernel>, On<Avx2Kernel>,
                                    On<GfniKernel>>;
#else
using AllKernels = ::testing::Types<On<PortableKernel>>;
#endif

struct KernelNames {
  template <class T>
  static std::string GetName(int) {
    if (std::is_same_v<T, On<PortableKernel>>) return "Portable";
#if QUENMIRE_X86_KERNELS
    if (std::is_same_v<T, On<Sse2Kernel>>) return "Sse2";
    if (std::is_same_v<T, On<Avx2Kernel>>) return "Avx2";
    if (std::is_same_v<T, On<GfniKernel>>) return "Gfni";
#endif
    return "Unknown";
  }
};

// A test fixture holding one engine that uses the kernel of tag T (skipped
// when the processor cannot run it). Inside a typed test the kernel is
// `typename TestFixture::K`.
template <class T>
class KernelTest : public ::testing::Test {
 public:
  using K = typename T::Kernel;

 protected:
  void SetUp() override {
    if (!KernelRuns<K>()) GTEST_SKIP() << "this processor cannot run the kernel";
    UseKernel<K>(Access);
  }
  clsSerpent Engine;
  clsSerpentTestAccess Access{Engine};
};

// Records what the engine does to the progress display.
class ProgressRecorder : public ProgressDisplay {
 public:
  void SetBarValue(int Percent) override { BarValues.push_back(Percent); }
  void SetPercentText(const std::string& Text) override {
    Label = Text;
    LabelTexts.push_back(Text);
  }
  std::string PercentText() const override { return Label; }
  bool DecryptDisplayOn() const override { return SwitchOn; }
  void DoEvents() override { ++EventRuns; }

  bool SwitchOn = false;
  std::string Label;
  std::vector<int> BarValues;
  std::vector<std::string> LabelTexts;
  int EventRuns = 0;
};

// The text made of the given byte values.
inline std::string Bytes(std::initializer_list<int> Values) {
  std::string Text;
  for (const int Value : Values) Text.push_back(static_cast<char>(Value));
  return Text;
}

inline std::string Tagged(char Tag, const std::string& Value) {
  std::string Entry(1, Tag);
  Entry.append(Value);
  return Entry;
}

// Every report in the order the engine made it: Progress, bar, label and
// events in one sequence. Counts the reports that came from another thread
// than the one that made the log.
class ReportLog : public ProgressDisplay {
 public:
  explicit ReportLog(bool DecryptSwitch) : SwitchOn(DecryptSwitch) {}
  void Attach(clsSerpent& Engine) {
    Engine.Progress = [this](std::int16_t& Percent) { Add(Tagged('P', std::to_string(Percent))); };
  }
  void SetBarValue(int Percent) override { Add(Tagged('B', std::to_string(Percent))); }
  void SetPercentText(const std::string& Text) override {
    Label = Text;
    Add(Tagged('L', Text));
  }
  std::string PercentText() const override {
    if (std::this_thread::get_id() != Owner) ++OffThread;
    return Label;
  }
  bool DecryptDisplayOn() const override {
    if (std::this_thread::get_id() != Owner) ++OffThread;
    return SwitchOn;
  }
  void DoEvents() override { Add("E"); }

  bool SwitchOn;
  std::string Label;
  std::vector<std::string> Entries;
  mutable int OffThread = 0;

 private:
  void Add(std::string Entry) {
    if (std::this_thread::get_id() != Owner) ++OffThread;
    Entries.push_back(std::move(Entry));
  }
  std::thread::id Owner = std::this_thread::get_id();
};

// The text of Length bytes with varied values.
inline std::string Sample(std::size_t Length) {
  std::string Text(Length, '\0');
  for (std::size_t i = 0; i < Length; ++i) Text[i] = static_cast<char>(i * 101 + 7);
  return Text;
}

// A display whose DoEvents throws at its ThrowAt-th call: a window closed in
// the middle of a command.
class ClosingDisplay : public ProgressRecorder {
 public:
  explicit ClosingDisplay(int ThrowAt) : At(ThrowAt) {}
  void DoEvents() override {
    if (++EventRuns == At) throw std::runtime_error("window closed");
  }
  int At;
};

inline std::span<const std::uint8_t> AsBytes(std::string_view Text) {
  return {reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()};
}

// Streams Text through Engine in pieces of the given sizes (repeated from
// the start as needed; the last piece is whatever is left).
inline std::string RunStream(clsSerpent& Engine, const std::string& Key, const std::string& Text,
                             bool Decrypt, const std::vector<std::size_t>& Sizes) {
  if (Decrypt)
    Engine.BeginDecryptStream(Key, Text.size());
  else
    Engine.BeginEncryptStream(Key, Text.size());
  std::string Result;
  std::size_t Offset = 0;
  std::size_t Next = 0;
  do {
    const std::size_t Size = std::min(Sizes[Next++ % Sizes.size()], Text.size() - Offset);
    std::string Output(Size + 16, '\x5A');
    const std::size_t Written =
        Engine.StreamPiece(AsBytes(std::string_view(Text).substr(Offset, Size)),
                           {reinterpret_cast<std::uint8_t*>(Output.data()), Output.size()});
    Result += Output.substr(0, Written);
    Offset += Size;
  } while (Offset < Text.size());
  return Result;
}
