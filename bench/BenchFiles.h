#pragma once
// The files the whole-program cases work on: a folder of their own and a
// file of random bytes that is on disk before the measured runs start.

#include <cstdint>
#include <string>

inline constexpr std::int64_t MiB = 1024 * 1024;

// A folder of its own under the system's temporary folder, removed at the end.
class BenchFolder {
 public:
  BenchFolder();
  ~BenchFolder();
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  std::string operator/(const std::string& Name) const { return Path_ + "/" + Name; }
  const std::string& Path() const { return Path_; }

 private:
  std::string Path_;
};

// Writes Size random bytes to Path and waits until they are on disk.
// Seed picks the bytes.
void WriteRandomFile(const std::string& Path, std::int64_t Size, unsigned Seed = 5);
