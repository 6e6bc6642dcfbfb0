/*
 * Enumerates or samples the disks a crash can leave. Every pending change of a DiskAtCrash gets
 * one flat number, counted across its inodes in iteration order, and a state decides for each
 * number whether that change is kept. State replays the kept changes onto a copy of the durable
 * inodes and then drops whatever the root no longer reaches. When all states fit in Limit, state
 * Index is read as a bit mask; otherwise explicit samples are stored.
 */
#include "tests/power/CrashStates.h"

#include <vector>

namespace quenmire::testing {

CrashStates::CrashStates(const DiskAtCrash& Disk, std::size_t Limit, std::mt19937_64& Random)
    : Disk_(Disk) {
  for (const auto& [Number, Changes] : Disk.Pending) Changes_ += Changes.size();
  // All states are listed only when 2^Changes_ is within Limit; the Changes_ < 63 test keeps the
  // shift in range. For example, a new file's entry plus a three-sector write gives 4 changes, so
  // 16 states, well within a Limit of 4096.
  if (Changes_ < 63 && (std::uint64_t{1} << Changes_) <= Limit) {
    Count_ = std::size_t{1} << Changes_;
    return;
  }
  Samples_.push_back(std::vector<bool>(Changes_, true));
  Samples_.push_back(std::vector<bool>(Changes_, false));
  std::bernoulli_distribution Coin(0.5);
  while (Samples_.size() < Limit) {
    std::vector<bool> Sample(Changes_);
    for (std::size_t Change = 0; Change < Changes_; ++Change) Sample[Change] = Coin(Random);
    Samples_.push_back(std::move(Sample));
  }
  Count_ = Samples_.size();
}

bool CrashStates::Kept(std::size_t Index, std::size_t Change) const {
  if (!Samples_.empty()) return Samples_[Index][Change];
  return ((Index >> Change) & 1) == 0;  // state 0 keeps everything
}

Inodes CrashStates::State(std::size_t Index, std::vector<std::string>* Lost) const {
  Inodes Disk = Disk_.Durable;
  std::size_t Change = 0;
  for (const auto& [Number, Changes] : Disk_.Pending) {
    Inode& Node = Disk.at(Number);
    for (const PendingChange& Pending : Changes) {
      // Change is numbered in the same order the constructor counted, so Kept sees the same bit or
      // sample slot for the same pending change.
      if (Kept(Index, Change++)) {
        Pending.Apply(Node);
      } else if (Lost != nullptr) {
        Lost->push_back(Pending.What);
      }
    }
  }
  return Reachable(Disk);
}

Inodes Reachable(const Inodes& All) {
  Inodes Found;
  std::vector<InodeNumber> ToVisit{RootInode};
  while (!ToVisit.empty()) {
    const InodeNumber Number = ToVisit.back();
    ToVisit.pop_back();
    if (Found.contains(Number)) continue;
    const Inode& Node = All.at(Number);
    Found[Number] = Node;
    for (const auto& [Name, Entry] : Node.Entries) ToVisit.push_back(Entry);
  }
  return Found;
}

}  // namespace quenmire::testing
