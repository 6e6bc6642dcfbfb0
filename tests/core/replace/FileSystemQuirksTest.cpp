// What FUSE and network file systems do differently from local ones: a
// descriptor left non-blocking may see EAGAIN on a read, a time left out of
// futimens may void the call, and the room on the disk comes in fragments
// (f_frsize) that differ from the block size (f_bsize).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

const std::string FileSystemQuirksKey = "quirks key";

// The file is opened non-blocking (a FIFO put in its place must not block
// the open), but no read of it sees that flag.
TEST(OpenedFile, ReadsTheOrdinaryFileWithoutONonblock) {
  TempFolder Folder;
  WriteBytes(Folder / "f", testing::RandomBytes(3000, 51));
  struct Seen {
    std::vector<int> OpenFlags;
    int Reads = 0;
    int NonBlockingReads = 0;
  };
  auto Log = std::make_shared<Seen>();
  FileSystemCalls Calls = SystemCalls();
  Calls.OpenAt = [Log](int Dir, const char* Name, int Flags, mode_t Mode) {
    if (std::string(Name) == "f" || std::string(Name) == "f.qnm") Log->OpenFlags.push_back(Flags);
    return SystemCalls().OpenAt(Dir, Name, Flags, Mode);
  };
  Calls.Read = [Log](int Fd, void* Buffer, size_t Count) {
    ++Log->Reads;
    if ((fcntl(Fd, F_GETFL) & O_NONBLOCK) != 0) ++Log->NonBlockingReads;
    return SystemCalls().Read(Fd, Buffer, Count);
  };

  ASSERT_TRUE(EncryptFileWith(Folder / "f", FileSystemQuirksKey, {}, Calls, 512).Succeeded());
  ASSERT_TRUE(DecryptFileWith(Folder / "f.qnm", FileSystemQuirksKey, {}, Calls, 512).Succeeded());
  ASSERT_EQ(Log->OpenFlags.size(), 2u);
  for (const int Flags : Log->OpenFlags) EXPECT_NE(Flags & O_NONBLOCK, 0);
  EXPECT_GT(Log->Reads, 10);
  EXPECT_EQ(Log->NonBlockingReads, 0);
}

// exfat-fuse reports success for a futimens that leaves one of the two
// times out (UTIME_OMIT) but sets neither. The result still gets the
// original's modification time.
TEST(NewFile, KeepsTheTimesWhereAnOmittedTimeVoidsTheCall) {
  TempFolder Folder;
  WriteBytes(Folder / "f", "contents");
  const timespec Old[2] = {{1100000000, 5}, {1000000000, 7}};
  ASSERT_EQ(utimensat(AT_FDCWD, (Folder / "f").c_str(), Old, 0), 0);
  FileSystemCalls Calls = SystemCalls();
  Calls.FUtimens = [](int Fd, const timespec* Times) {
    if (Times[0].tv_nsec == UTIME_OMIT || Times[1].tv_nsec == UTIME_OMIT) return 0;
    return SystemCalls().FUtimens(Fd, Times);
  };
  ASSERT_TRUE(EncryptFileWith(Folder / "f", FileSystemQuirksKey, {}, Calls).Succeeded());
  struct stat Status {};
  ASSERT_EQ(lstat((Folder / "f.qnm").c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mtim.tv_sec, Old[1].tv_sec);
  EXPECT_EQ(Status.st_mtim.tv_nsec, Old[1].tv_nsec);
}

// A file system with block size Block, fragment size Fragment and Free
// fragments free.
FileSystemCalls WithRoom(std::uint64_t Block, std::uint64_t Fragment, std::uint64_t Free) {
  FileSystemCalls Calls = SystemCalls();
  Calls.FStatVfs = [=](int, struct statvfs* Room) {
    *Room = {};
    Room->f_bsize = Block;
    Room->f_frsize = Fragment;
    Room->f_blocks = 1 << 20;
    Room->f_bfree = Free;
    Room->f_bavail = Free;
    return 0;
  };
  return Calls;
}

struct RoomCase {
  const char* Name;
  std::uint64_t Block, Fragment, FreeFragments;
  bool Fits;
};

void PrintTo(const RoomCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

// The key "k" and 10000 bytes encrypt to 10016 bytes: three fragments of
// 4 KiB, 12288 bytes on disk.
const std::vector<RoomCase> RoomCases = {
    // sshfs and many FUSE file systems: large blocks, 4 KiB fragments.
    {"LargeBlocksTwoFragmentsFree", 1 << 20, 4096, 2, false},
    {"LargeBlocksThreeFragmentsFree", 1 << 20, 4096, 3, true},
    // Blocks smaller than fragments.
    {"SmallBlocksThreeFragmentsFree", 512, 4096, 3, true},
    {"SmallBlocksTwoFragmentsFree", 512, 4096, 2, false},
};

class FragmentRoom : public ::testing::TestWithParam<RoomCase> {};

TEST_P(FragmentRoom, CountsTheFreeRoomInFragments) {
  const RoomCase& Case = GetParam();
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(10000, 52);
  WriteBytes(Folder / "f", Plain);
  const CommandResult Result = EncryptFileWith(
      Folder / "f", "k", {}, WithRoom(Case.Block, Case.Fragment, Case.FreeFragments));
  if (Case.Fits) {
    EXPECT_EQ(Result.Status, CommandStatus::Encrypted) << Result.Message;
    return;
  }
  EXPECT_EQ(Result.Status, CommandStatus::Failed);
  EXPECT_NE(
      Result.Message.find("needs 12288 bytes, but only " +
                          std::to_string(Case.FreeFragments * Case.Fragment) + " bytes are free"),
      std::string::npos)
      << Result.Message;
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"f"});
  EXPECT_EQ(ReadBytes(Folder / "f"), Plain);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FragmentRoom, ::testing::ValuesIn(RoomCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace quenmire
