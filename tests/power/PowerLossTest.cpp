// A power loss after any call of Encrypt, Decrypt or a change of key, on every way the new
// file can get its name, leaves the original whole under its name or the
// complete result under the new one, and the next command loses nothing.
// The crash states of a moment are all checked where there are few, and a
// seeded random sample of them where there are many (QUENMIRE_CRASH_SEED
// repeats a run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <span>
#include <string>

#include "tests/power/PowerLossCheck.h"

namespace quenmire::testing {
namespace {

// Crash states checked at most per crash point.
constexpr std::size_t StatesPerPoint = 1024;

struct NamingPath {
  const char* Name;
  Refusals Refuse;
  bool Reservation = false;
};

const NamingPath NamingPaths[] = {
    {"unnamed file + link", {}},
    {"rename without replacing", {.UnnamedFiles = true}},
    {"hard link + removal", {.UnnamedFiles = true, .RenameNoReplace = true}},
    {"reservation + rename",
     {.UnnamedFiles = true, .RenameNoReplace = true, .HardLinks = true},
     true},
};

// A FUSE file system run by libfuse without hard_remove: no unnamed files
// there, and the ways that follow.
const NamingPath FuseNamingPaths[] = {
    {"FUSE, rename without replacing", {.UnnamedFiles = true, .HidesOpenFiles = true}},
    {"FUSE, hard link + removal",
     {.UnnamedFiles = true, .RenameNoReplace = true, .HidesOpenFiles = true}},
    {"FUSE, reservation + rename",
     {.UnnamedFiles = true, .RenameNoReplace = true, .HardLinks = true, .HidesOpenFiles = true},
     true},
};

struct FileKind {
  const char* Name;
  std::size_t PlainSize;
  std::size_t ChunkSize;
};

// Pieces of 1 KiB: a piece's write spans sectors and can be torn.
const FileKind FileKinds[] = {
    {"a few blocks", 70, 1024},
    {"several pieces", 3000, 1024},
};

const char* CommandName(PowerLossCommand Command) {
  switch (Command) {
    case PowerLossCommand::Encrypt: return "Encrypt";
    case PowerLossCommand::Decrypt: return "Decrypt";
    case PowerLossCommand::Rekey: return "Rekey";
  }
  return "";
}

std::uint64_t Seed() {
  if (const char* Given = std::getenv("QUENMIRE_CRASH_SEED"))
    return std::strtoull(Given, nullptr, 10);
  return std::random_device{}();
}

void CheckNamingPaths(std::span<const NamingPath> Paths) {
  const std::uint64_t RunSeed = Seed();
  std::cout << "crash state sample seed: " << RunSeed << " (QUENMIRE_CRASH_SEED)\n";
  std::mt19937_64 Random(RunSeed);
  for (const PowerLossCommand Command :
       {PowerLossCommand::Encrypt, PowerLossCommand::Decrypt, PowerLossCommand::Rekey}) {
    for (const NamingPath& Path : Paths) {
      for (const FileKind& Kind : FileKinds) {
        const PowerLossCase Case{Command,        Path.Name,      Path.Refuse,     Kind.Name,
                                 Kind.PlainSize, Kind.ChunkSize, Path.Reservation};
        const std::string Label =
            std::string(CommandName(Command)) + ", " +
            Path.Name + ", " + Kind.Name;
        const PowerLossReport Report = CheckPowerLoss(Case, StatesPerPoint, Random);
        std::cout << Label << ": " << Report.Calls << " calls, " << Report.CrashPoints
                  << " crash points (" << Report.SampledPoints << " sampled), " << Report.States
                  << " crash states (" << Report.EmptyReservations
                  << " with the empty reservation under the target), " << Report.DistinctStates
                  << " distinct, the next command run on each; it left " << Report.LeftTemporaries
                  << " temporaries (" << Report.LeftTemporariesWhenRefused
                  << " more where it was refused), " << Report.LeftOthers << " other hidden files; "
                  << Report.FailedStates << " failed\n";
        EXPECT_EQ(Report.FailedStates, 0u) << Label;
        EXPECT_EQ(Report.LeftTemporaries, 0u) << Label;
        for (const std::string& Failure : Report.Failures)
          ADD_FAILURE() << Label << ": " << Failure;
      }
    }
  }
}

TEST(PowerLoss, EveryCrashLeavesTheOriginalOrTheCompleteResult) {
  CheckNamingPaths(NamingPaths);
}

// The same where the file system hides the files a command holds open
// instead of removing or replacing them.
TEST(PowerLoss, OnFuseEveryCrashLeavesTheOriginalOrTheCompleteResult) {
  CheckNamingPaths(FuseNamingPaths);
}

}  // namespace
}  // namespace quenmire::testing
