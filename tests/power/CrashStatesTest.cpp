// The in-memory file system's power loss: what each fsync makes durable and
// which disks a crash can leave, compared with sets worked out by hand.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>

#include "tests/power/CrashStates.h"
#include "tests/power/MemoryFileSystem.h"

namespace quenmire::testing {
namespace {

// A file's name (if the folder has it) and its bytes, per crash state.
using Outcome = std::pair<bool, std::string>;

std::set<Outcome> Outcomes(const DiskAtCrash& Disk, const std::string& Name,
                           std::size_t* Count = nullptr) {
  std::mt19937_64 Random(1);
  const CrashStates States(Disk, 1 << 12, Random);
  EXPECT_FALSE(States.Sampled());
  if (Count != nullptr) *Count = States.Count();
  std::set<Outcome> Found;
  for (std::size_t Index = 0; Index < States.Count(); ++Index) {
    const Inodes State = States.State(Index);
    const auto& Entries = State.at(RootInode).Entries;
    const auto Entry = Entries.find(Name);
    Found.insert(Entry == Entries.end() ? Outcome{false, ""}
                                        : Outcome{true, State.at(Entry->second).Data});
  }
  return Found;
}

TEST(CrashStates, UnsyncedWritesAreKeptOrLostSectorBySector) {
  MemoryFileSystem Disk;
  const FileSystemCalls Calls = Disk.Calls();
  const int Root = Calls.OpenAt(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY, 0);
  const int Fd = Calls.OpenAt(Root, "f", O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(Fd, 0);
  // Three sectors: 0-511, 512-1023 and 1024-1299.
  const std::string Data(1300, 'x');
  ASSERT_EQ(Calls.Write(Fd, Data.data(), Data.size()), 1300);

  // Nothing synced: the name and each sector on their own.
  std::set<Outcome> Expected{{false, ""}};
  for (int Kept = 0; Kept < 8; ++Kept) {
    std::string Bytes;
    const std::size_t Ends[] = {512, 1024, 1300};
    for (int Sector = 0; Sector < 3; ++Sector) {
      if ((Kept & (1 << Sector)) == 0) continue;
      Bytes.resize(Ends[Sector], '\0');
      std::fill(Bytes.begin() + Sector * 512, Bytes.begin() + Ends[Sector], 'x');
    }
    Expected.insert({true, Bytes});
  }
  std::size_t Count = 0;
  EXPECT_EQ(Outcomes(Disk.Now(), "f", &Count), Expected);
  EXPECT_EQ(Count, 16u);

  // The file's fsync makes its data durable, not its name.
  ASSERT_EQ(Calls.FSync(Fd), 0);
  EXPECT_EQ(Outcomes(Disk.Now(), "f"), (std::set<Outcome>{{false, ""}, {true, Data}}));
  // The folder's fsync makes the name durable.
  ASSERT_EQ(Calls.FSync(Root), 0);
  EXPECT_EQ(Outcomes(Disk.Now(), "f", &Count), (std::set<Outcome>{{true, Data}}));
  EXPECT_EQ(Count, 1u);

  // A removal not yet synced may come back.
  ASSERT_EQ(Calls.UnlinkAt(Root, "f"), 0);
  EXPECT_EQ(Outcomes(Disk.Now(), "f"), (std::set<Outcome>{{false, ""}, {true, Data}}));
}

TEST(CrashStates, AnUnnamedFileExistsAfterACrashOnlyWhereItsLinkWasKept) {
  MemoryFileSystem Disk;
  const FileSystemCalls Calls = Disk.Calls();
  const int Root = Calls.OpenAt(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY, 0);
  const int Unnamed = Calls.OpenAt(Root, ".", O_TMPFILE | O_WRONLY, 0600);
  ASSERT_GE(Unnamed, 0);
  ASSERT_EQ(Calls.Write(Unnamed, "abc", 3), 3);
  ASSERT_EQ(Calls.FSync(Unnamed), 0);
  EXPECT_EQ(Reachable(Disk.Now().Durable).size(), 1u);  // only the root

  const std::string Link = "/proc/self/fd/" + std::to_string(Unnamed);
  ASSERT_EQ(Calls.LinkAt(AT_FDCWD, Link.c_str(), Root, "named", AT_SYMLINK_FOLLOW), 0);
  EXPECT_EQ(Outcomes(Disk.Now(), "named"), (std::set<Outcome>{{false, ""}, {true, "abc"}}));
}

TEST(CrashStates, RefusedCallsFailAsOnFileSystemsWithoutThem) {
  MemoryFileSystem Disk({.UnnamedFiles = true, .RenameNoReplace = true, .HardLinks = true});
  const FileSystemCalls Calls = Disk.Calls();
  const int Root = Calls.OpenAt(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY, 0);
  EXPECT_EQ(Calls.OpenAt(Root, ".", O_TMPFILE | O_WRONLY, 0600), -1);
  EXPECT_EQ(errno, EOPNOTSUPP);
  ASSERT_GE(Calls.OpenAt(Root, "a", O_WRONLY | O_CREAT | O_EXCL, 0600), 0);
  EXPECT_EQ(Calls.RenameNoReplace(Root, "a", "b"), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(Calls.LinkAt(Root, "a", Root, "b", 0), -1);
  EXPECT_EQ(errno, EPERM);
  EXPECT_EQ(Calls.Rename(Root, "a", "b"), 0);
}

}  // namespace
}  // namespace quenmire::testing
