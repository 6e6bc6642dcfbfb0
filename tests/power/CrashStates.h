#pragma once
// The disks a power loss at one moment could leave.
//
// The model: each pending change is kept or lost on its own, whatever
// happens to the others (a disk and its cache may write back in any order),
// and the kept ones of each inode are applied in the order they were made.
// Data writes are pending per 512-byte sector, so a write can be torn: some
// of its sectors new, some old. Changes made durable by an fsync are always
// kept. This allows every state that a file system which keeps each inode's
// changes in order allows (those are the prefixes), and more, so a command
// that survives it survives those too. At recovery, a file that no folder
// names (an unnamed file never linked, a removed one) is gone.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/power/MemoryFileSystem.h"

namespace quenmire::testing {

class CrashStates {
 public:
  // All states when there are at most Limit, else Limit of them: the one
  // that keeps everything, the one that loses everything, and the rest
  // drawn with Random.
  CrashStates(const DiskAtCrash& Disk, std::size_t Limit, std::mt19937_64& Random);

  std::size_t Count() const { return Count_; }
  bool Sampled() const { return !Samples_.empty(); }

  // State Index as the disk comes back; Lost names the changes it lost.
  Inodes State(std::size_t Index, std::vector<std::string>* Lost = nullptr) const;

 private:
  bool Kept(std::size_t Index, std::size_t Change) const;

  const DiskAtCrash& Disk_;
  std::size_t Changes_ = 0;
  std::size_t Count_ = 0;
  std::vector<std::vector<bool>> Samples_;
};

// The inodes a folder walk from the root reaches; the others are gone.
Inodes Reachable(const Inodes& All);

}  // namespace quenmire::testing
