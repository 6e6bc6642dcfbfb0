// Many small files in one call: 1000, then 10000 files of 4 KiB in one
// folder encrypted by one run of quenmire-cli (the second shows that the
// time per file does not grow with the folder), beside the floor that any
// crash-safe replacement of those files costs, measured in the same
// iteration: per file exactly the system calls that it cannot do without (read the file; write its new contents
// into an unnamed file and make them durable; name that file and make the
// name durable; remove the original and make the removal durable). The
// times_floor counter is the program's time over the floor's.

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/CliRun.h"

namespace {

constexpr std::int64_t FileSize = 4096;
// What encrypt writes for such a file: the key's 32 bytes and the contents.
constexpr std::size_t ResultSize = 32 + FileSize;

// The files' names, and the names of their encrypted forms.
struct FileNames {
  std::vector<std::string> Plain, Encrypted;
  explicit FileNames(std::int64_t Count) {
    for (std::int64_t i = 0; i < Count; ++i) {
      std::string Name = "f";
      Name += std::to_string(i);
      Plain.push_back(Name);
      Encrypted.push_back(Name.append(".qnm"));
    }
  }
};

// The files as they are before a round, on disk, and nothing else of a round before.
void WriteFiles(const BenchFolder& Folder, const FileNames& Names) {
  for (std::size_t i = 0; i < Names.Plain.size(); ++i) {
    unlink((Folder / Names.Encrypted[i]).c_str());
    WriteRandomFile(Folder / Names.Plain[i], FileSize, static_cast<unsigned>(i));
  }
  const int Dir = open(Folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir >= 0) {
    fsync(Dir);
    close(Dir);
  }
}

// Names the unnamed file New in the folder Dir as the program does: through
// its descriptor, or, for a user without the capability that needs, through
// /proc.
bool Link(int New, int Dir, const std::string& Target) {
  if (linkat(New, "", Dir, Target.c_str(), AT_EMPTY_PATH) == 0) return true;
  const std::string Entry = "/proc/self/fd/" + std::to_string(New);
  return linkat(AT_FDCWD, Entry.c_str(), Dir, Target.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// The floor: for each file read, open an unnamed file, write, fsync, link,
// fsync the folder, unlink the original, fsync the folder. False when a
// call fails.
bool SystemCallFloor(const BenchFolder& Folder, const FileNames& Names) {
  const int Dir = open(Folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir < 0) return false;
  std::vector<char> Bytes(ResultSize, 0);
  bool Done = true;
  for (std::size_t i = 0; i < Names.Plain.size(); ++i) {
    const char* const Name = Names.Plain[i].c_str();
    const int File = openat(Dir, Name, O_RDONLY | O_CLOEXEC);
    const int New = openat(Dir, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    Done = File >= 0 && New >= 0 && read(File, Bytes.data() + 32, FileSize) == FileSize &&
           write(New, Bytes.data(), Bytes.size()) == static_cast<ssize_t>(Bytes.size()) &&
           fsync(New) == 0 && Link(New, Dir, Names.Encrypted[i]) && fsync(Dir) == 0 &&
           unlinkat(Dir, Name, 0) == 0 && fsync(Dir) == 0;
    if (New >= 0) close(New);
    if (File >= 0) close(File);
    if (!Done) break;
  }
  close(Dir);
  return Done;
}

double SecondsSince(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void SmallFilesEncrypt(benchmark::State& State) {
  BenchFolder Folder;
  const std::string Key = Folder / "key";
  std::ofstream(Key) << "bench key of thirty-two chars!!!";
  const FileNames Names(State.range(0));
  std::vector<std::string> Arguments = {"encrypt", "--key-file", Key};
  for (const std::string& Name : Names.Plain) Arguments.push_back(Folder / Name);
  WriteFiles(Folder, Names);

  double FloorSeconds = 0;
  double CliSeconds = 0;
  for (auto _ : State) {
    const auto FloorStart = std::chrono::steady_clock::now();
    if (!SystemCallFloor(Folder, Names)) {
      State.SkipWithError("a call of the floor failed");
      break;
    }
    FloorSeconds += SecondsSince(FloorStart);
    WriteFiles(Folder, Names);

    const auto CliStart = std::chrono::steady_clock::now();
    if (!RunCli(Arguments)) {
      State.SkipWithError("quenmire-cli encrypt failed");
      break;
    }
    const double Seconds = SecondsSince(CliStart);
    CliSeconds += Seconds;
    State.SetIterationTime(Seconds);
    WriteFiles(Folder, Names);
  }
  State.counters["floor_ms"] =
      benchmark::Counter(FloorSeconds * 1000, benchmark::Counter::kAvgIterations);
  State.counters["times_floor"] = FloorSeconds > 0 ? CliSeconds / FloorSeconds : 0;
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

BENCHMARK(SmallFilesEncrypt)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
