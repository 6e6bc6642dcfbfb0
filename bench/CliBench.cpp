// The whole command-line program on a 64 MiB file: reading, encrypting on
// one or on all cores, writing the new file and replacing the original, as a
// user runs it. Measured in wall-clock time beside the engine's own figures,
// so that one run shows what the file commands add to the engine.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/CliRun.h"
#include "bench/OnCore.h"

namespace {

// Jobs: the -j value, "0" standing for the default (every core).
void CliEncryptFile(benchmark::State& State, const char* Jobs) {
  BenchFolder Folder;
  const std::string Key = Folder / "key";
  std::ofstream(Key) << "bench key of thirty-two chars!!!";
  const std::string Plain = Folder / "data";
  WriteRandomFile(Plain, State.range(0));
  std::vector<std::string> Arguments = {"encrypt", "--key-file", Key};
  if (std::string(Jobs) != "0") Arguments.insert(Arguments.end(), {"-j", Jobs});
  Arguments.push_back(Plain);
  // The program inherits the core it may run on.
  const auto Core = static_cast<int>(State.range(1));
  const PinnedToCore Pin(Core);
  if (Core >= 0) State.SetLabel(CoreLabel(Core));
  for (auto _ : State) {
    if (!RunCli(Arguments)) {
      State.SkipWithError("quenmire-cli encrypt failed");
      break;
    }
    // Back to the plain name for the next round, outside the measured time.
    State.PauseTiming();
    std::filesystem::rename(Plain + ".qnm", Plain);
    State.ResumeTiming();
  }
  State.SetBytesProcessed(State.iterations() * State.range(0));
}

// -j 1 on each core in turn, then all cores unpinned (second argument -1).
BENCHMARK_CAPTURE(CliEncryptFile, OneWorker, "1")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply([](benchmark::internal::Benchmark* B) { OnEachCore(B, 64 * MiB); })
    ->Iterations(1);
BENCHMARK_CAPTURE(CliEncryptFile, AllCores, "0")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Args({64 * MiB, -1})
    ->Iterations(1);

}  // namespace
