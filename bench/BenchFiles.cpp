#include "bench/BenchFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>
#include <vector>

BenchFolder::BenchFolder() {
  std::string Pattern = (std::filesystem::temp_directory_path() / "quenmire-bench-XXXXXX");
  if (mkdtemp(Pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder");
  Path_ = Pattern;
}

BenchFolder::~BenchFolder() {
  std::error_code Ignored;
  std::filesystem::remove_all(Path_, Ignored);
}

// The file is on disk before the measured runs start: otherwise the kernel
// writes it back while the first run works, and on this two-core machine that
// writeback takes CPU time from the run and makes it up to a quarter slower.
void WriteRandomFile(const std::string& Path, std::int64_t Size, unsigned Seed) {
  std::mt19937_64 Random(Seed);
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
