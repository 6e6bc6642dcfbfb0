// The whole command-line program on a 64 MiB file: reading, encrypting on
// one or on all cores, writing the new file and replacing the original, as a
// user runs it. Measured in wall-clock time beside the engine's own figures,
// so that one run shows what the file commands add to the engine.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "OnCore.h"

extern char** environ;

namespace {

constexpr std::int64_t MiB = 1024 * 1024;

// A folder of its own under the system's temporary folder, removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "quenmire-bench-XXXXXX");
    if (mkdtemp(Pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder");
    Path_ = Pattern;
  }
  ~BenchFolder() {
    std::error_code Ignored;
    std::filesystem::remove_all(Path_, Ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  std::string operator/(const std::string& Name) const { return Path_ + "/" + Name; }

 private:
  std::string Path_;
};

// The file is on disk before the measured runs start: otherwise the kernel
// writes it back while the first run works, and on this two-core machine that
// writeback takes CPU time from the run and makes it up to a quarter slower.
void WriteRandomFile(const std::string& Path, std::int64_t Size) {
  std::mt19937_64 Random(5);
  std::vector<std::uint64_t> Words(static_cast<std::size_t>(Size) / 8);
  for (std::uint64_t& Word : Words) Word = Random();
  const int Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (Fd < 0) throw std::runtime_error("cannot create " + Path);
  const auto* Bytes = reinterpret_cast<const char*>(Words.data());
  std::size_t Left = Words.size() * 8;
  while (Left > 0) {
    const ssize_t Put = write(Fd, Bytes, Left);
    if (Put <= 0) {
      close(Fd);
      throw std::runtime_error("cannot write " + Path);
    }
    Bytes += Put;
    Left -= static_cast<std::size_t>(Put);
  }
  const bool Synced = fsync(Fd) == 0;
  close(Fd);
  if (!Synced) throw std::runtime_error("cannot write " + Path + " to disk");
}

// Runs quenmire-cli with Arguments, its output thrown away; true when it exits 0.
bool RunCli(std::vector<std::string> Arguments) {
  Arguments.insert(Arguments.begin(), "quenmire-cli");
  std::vector<char*> Argv;
  for (std::string& Argument : Arguments) Argv.push_back(Argument.data());
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t Child = -1;
  const int Error = posix_spawn(&Child, QUENMIRE_CLI_PATH, &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Error != 0) return false;
  int Status = 0;
  if (waitpid(Child, &Status, 0) != Child) return false;
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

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
