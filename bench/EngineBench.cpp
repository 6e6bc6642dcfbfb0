// Throughput of the cipher engine: EncryptString and DecryptString on the
// column kernel chosen for this processor, EncryptString with the AVX2, the
// SSE2 and the portable kernels forced, a stream on one, two and all cores, one SetKey,
// and nettle's Serpent in ECB mode on the same sizes as the reference.
//
// The bit-matrix engine needs a fraction of a second per MiB, so the large
// cases run a fixed, small number of iterations to keep the whole run short.

#include <benchmark/benchmark.h>
#include <nettle/serpent.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/OnCore.h"
#include "engine/clsSerpent.h"
#include "engine/clsSerpentTestAccess.h"

namespace {

constexpr std::int64_t KiB = 1024;
constexpr std::int64_t MiB = 1024 * KiB;

// Random bytes (fixed seed), so that no run profits from uniform data.
std::string RandomText(std::int64_t Size, unsigned Seed) {
  std::mt19937 Random(Seed);
  std::uniform_int_distribution<int> Byte(0, 255);
  std::string Text(static_cast<std::size_t>(Size), '\0');
  for (char& c : Text) c = static_cast<char>(Byte(Random));
  return Text;
}

const std::string& BenchKey() {
  static const std::string Key = "bench key of thirty-two chars!!!";
  return Key;
}

enum class Kernel { Chosen, Avx2, Sse2, Portable };

void UseKernel(clsSerpent& Engine, Kernel Which) {
  clsSerpentTestAccess Access(Engine);
  switch (Which) {
    case Kernel::Chosen: break;
    case Kernel::Avx2:
#if QUENMIRE_X86_KERNELS
      if (__builtin_cpu_supports("avx2")) Access.UseAvx2Kernel();
#endif
      break;
    case Kernel::Sse2:
#if QUENMIRE_X86_KERNELS
      Access.UseSse2Kernel();
#endif
      break;
    case Kernel::Portable: Access.UsePortableKernel(); break;
  }
}

// The sizes are multiples of 16, so the text is encrypted without padding and
// the byte count is the text's length.
void EncryptString(benchmark::State& State, Kernel Which) {
  const std::string Text = RandomText(State.range(0), 1);
  clsSerpent Engine;
  UseKernel(Engine, Which);
  State.SetLabel(clsSerpentTestAccess(Engine).KernelName());
  for (auto _ : State) {
    std::string Cipher = Engine.EncryptString(Text, BenchKey(), false);
    benchmark::DoNotOptimize(Cipher.data());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(State.iterations() * State.range(0));
}

void DecryptString(benchmark::State& State) {
  const std::string Cipher = RandomText(State.range(0), 2);
  clsSerpent Engine;
  State.SetLabel(clsSerpentTestAccess(Engine).KernelName());
  for (auto _ : State) {
    std::string Text = Cipher;  // DecryptString may replace its input
    std::string Plain = Engine.DecryptString(Text, BenchKey(), false);
    benchmark::DoNotOptimize(Plain.data());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(State.iterations() * State.range(0));
}

// The engine alone on Workers worker threads (0: one per core), through a
// stream of 1 MiB pieces as the file commands use it. The label says how
// many threads ran; a second argument runs the case on that core alone.
void EncryptStreamOnWorkers(benchmark::State& State, unsigned Workers) {
  const std::string Text = RandomText(State.range(0), 3);
  std::vector<std::uint8_t> Output(Text.size());
  clsSerpent Engine;
  Engine.SetWorkers(Workers);
  const auto Core = static_cast<int>(State.range(1));
  const PinnedToCore Pin(Core);
  State.SetLabel(std::to_string(Workers == 0 ? std::thread::hardware_concurrency() : Workers) +
                 " workers" + (Core >= 0 ? ", " + CoreLabel(Core) : std::string()));
  const auto* Bytes = reinterpret_cast<const std::uint8_t*>(Text.data());
  for (auto _ : State) {
    Engine.BeginEncryptStream(BenchKey(), Text.size());
    for (std::size_t Offset = 0; Offset < Text.size(); Offset += MiB) {
      const std::size_t Size = std::min<std::size_t>(MiB, Text.size() - Offset);
      Engine.StreamPiece({Bytes + Offset, Size}, {Output.data() + Offset, Output.size() - Offset});
    }
    benchmark::DoNotOptimize(Output.data());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(State.iterations() * State.range(0));
}

void SetKey(benchmark::State& State) {
  clsSerpent Engine;
  clsSerpentTestAccess Access(Engine);
  State.SetLabel(Access.KernelName());
  for (auto _ : State) {
    Access.SetKey(BenchKey());
    benchmark::DoNotOptimize(Access.SubkeyTable());
    benchmark::ClobberMemory();
  }
}

// The same work as EncryptString: a key schedule, then every block of the
// text encrypted independently.
void NettleSerpentEcb(benchmark::State& State) {
  const std::string Text = RandomText(State.range(0), 1);
  std::string Cipher(Text.size(), '\0');
  std::uint8_t KeyBytes[32] = {};
  for (std::size_t i = 0; i < BenchKey().size() && i < 32; ++i) {
    KeyBytes[i] = static_cast<std::uint8_t>(BenchKey()[i]);
  }
  for (auto _ : State) {
    serpent_ctx Context;
    serpent256_set_key(&Context, KeyBytes);
    serpent_encrypt(&Context, Text.size(), reinterpret_cast<std::uint8_t*>(Cipher.data()),
                    reinterpret_cast<const std::uint8_t*>(Text.data()));
    benchmark::DoNotOptimize(Cipher.data());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(State.iterations() * State.range(0));
}

// The engine's cases report in milliseconds. 64 KiB takes a few hundredths of
// a second with a vector kernel, 8 MiB a few seconds: the cases below give
// the larger sizes a fixed number of iterations.
void EngineSizes(benchmark::internal::Benchmark* B) {
  B->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(EncryptString, Chosen, Kernel::Chosen)
    ->Apply(EngineSizes)
    ->Arg(64 * KiB)
    ->MinTime(0.5);
BENCHMARK_CAPTURE(EncryptString, Chosen, Kernel::Chosen)
    ->Apply(EngineSizes)
    ->Arg(1 * MiB)
    ->Iterations(5);
BENCHMARK_CAPTURE(EncryptString, Chosen, Kernel::Chosen)
    ->Apply(EngineSizes)
    ->Arg(8 * MiB)
    ->Iterations(1);
BENCHMARK(DecryptString)->Apply(EngineSizes)->Arg(64 * KiB)->MinTime(0.5);
BENCHMARK(DecryptString)->Apply(EngineSizes)->Arg(1 * MiB)->Iterations(5);
BENCHMARK(DecryptString)->Apply(EngineSizes)->Arg(8 * MiB)->Iterations(1);
#if QUENMIRE_X86_KERNELS
BENCHMARK_CAPTURE(EncryptString, Avx2, Kernel::Avx2)
    ->Apply(EngineSizes)
    ->Arg(1 * MiB)
    ->Iterations(3);
BENCHMARK_CAPTURE(EncryptString, Sse2, Kernel::Sse2)
    ->Apply(EngineSizes)
    ->Arg(1 * MiB)
    ->Iterations(3);
#endif
// The portable kernel is several times slower: 64 KiB keeps it short.
BENCHMARK_CAPTURE(EncryptString, Portable, Kernel::Portable)
    ->Apply(EngineSizes)
    ->Arg(64 * KiB)
    ->Iterations(3);
// Wall-clock time, since the work is spread over threads.
// One worker on each core in turn (see OnCore.h), then two and all workers
// unpinned (second argument -1).
BENCHMARK_CAPTURE(EncryptStreamOnWorkers, OneWorker, 1u)
    ->Apply(EngineSizes)
    ->UseRealTime()
    ->Apply([](benchmark::internal::Benchmark* B) {
      OnEachCore(B, 1 * MiB);
      OnEachCore(B, 64 * MiB);
    })
    ->Iterations(1);
BENCHMARK_CAPTURE(EncryptStreamOnWorkers, TwoWorkers, 2u)
    ->Apply(EngineSizes)
    ->UseRealTime()
    ->Args({1 * MiB, -1})
    ->Args({64 * MiB, -1})
    ->Iterations(1);
BENCHMARK_CAPTURE(EncryptStreamOnWorkers, AllCores, 0u)
    ->Apply(EngineSizes)
    ->UseRealTime()
    ->Args({1 * MiB, -1})
    ->Args({64 * MiB, -1})
    ->Iterations(1);
// The command-line program on a 64 MiB file follows these (CliBench.cpp).

BENCHMARK(SetKey)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(NettleSerpentEcb)
    ->Unit(benchmark::kMillisecond)
    ->Arg(64 * KiB)
    ->Arg(1 * MiB)
    ->Arg(8 * MiB)
    ->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
