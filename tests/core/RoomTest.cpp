// The free-space check before any work, through the seam that asks the
// folder's file system for its room.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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

constexpr std::uint64_t Unit = 4096;

// A file system of 4 KiB units with FreeUnits of them free.
FileSystemCalls WithRoom(std::uint64_t FreeUnits) {
  FileSystemCalls Calls = SystemCalls();
  Calls.FStatVfs = [FreeUnits](int, struct statvfs* Room) {
    *Room = {};
    Room->f_bsize = Unit;
    Room->f_frsize = Unit;
    Room->f_blocks = 1 << 30;
    Room->f_bfree = FreeUnits;
    Room->f_bavail = FreeUnits;
    return 0;
  };
  return Calls;
}

std::uint64_t UnitsFor(std::uint64_t Bytes) {
  return (Bytes + Unit - 1) / Unit;
}

struct Touch {
  int Reads = 0;
  CommandHooks Hooks() {
    CommandHooks Result;
    Result.AboutToRead = [this] { ++Reads; };
    return Result;
  }
};

TEST(Room, RefusesBeforeAnyWorkAndNamesWhatIsNeededAndFree) {
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(10000, 1);
  WriteBytes(Folder / "f", Plain);
  // Key and contents: 10001 bytes, 10016 encrypted, three units on disk.
  const std::uint64_t Needed = UnitsFor(10016);
  ASSERT_EQ(Needed, 3u);

  Touch Encrypting;
  const CommandResult Refused =
      EncryptFileWith(Folder / "f", "k", Encrypting.Hooks(), WithRoom(Needed - 1));
  EXPECT_EQ(Refused.Status, CommandStatus::Failed);
  EXPECT_NE(Refused.Message.find("needs " + std::to_string(Needed * Unit) + " bytes"),
            std::string::npos)
      << Refused.Message;
  EXPECT_NE(Refused.Message.find(std::to_string((Needed - 1) * Unit) + " bytes are free"),
            std::string::npos)
      << Refused.Message;
  EXPECT_NE(Refused.Message.find(testing::InQuotes(Folder / "f")), std::string::npos);
  EXPECT_EQ(Encrypting.Reads, 0);
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"f"});
  EXPECT_EQ(ReadBytes(Folder / "f"), Plain);

  ASSERT_TRUE(EncryptFileWith(Folder / "f", "k", {}, WithRoom(Needed)).Succeeded());

  // Decrypting: 10016 bytes less the key's one give 10015, three units again.
  Touch Decrypting;
  const CommandResult DecryptRefused =
      DecryptFileWith(Folder / "f.qnm", "k", Decrypting.Hooks(), WithRoom(2));
  EXPECT_EQ(DecryptRefused.Status, CommandStatus::Failed);
  EXPECT_NE(DecryptRefused.Message.find("needs 12288 bytes"), std::string::npos)
      << DecryptRefused.Message;
  EXPECT_EQ(Decrypting.Reads, 0);
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"f.qnm"});
  EXPECT_TRUE(DecryptFileWith(Folder / "f.qnm", "k", {}, WithRoom(3)).Succeeded());
}

// Sizes are 64-bit all the way: a sparse file of 64 GiB (more than 2^31
// blocks of 16 bytes) gets the exact figure, without a byte encrypted.
TEST(Room, CountsPastTwoToTheThirtyOneBlocks) {
  TempFolder Folder;
  const std::string Path = Folder / "huge";
  const std::uint64_t Size = (std::uint64_t{1} << 36) + 3;
  const int Fd = open(Path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(Fd, 0);
  ASSERT_EQ(ftruncate(Fd, static_cast<off_t>(Size)), 0);
  close(Fd);
  // Key "k": 2^36 + 4 bytes, 2^36 + 16 encrypted, on disk 2^36 + 4096.
  const std::uint64_t Needed = (std::uint64_t{1} << 36) + 4096;
  // Reading is never reached; were it, the read fails at once rather than
  // encrypt 64 GiB.
  FileSystemCalls Calls = WithRoom(1000);
  bool Read = false;
  Calls.Read = [&Read](int, void*, size_t) -> ssize_t {
    Read = true;
    errno = EIO;
    return -1;
  };
  const CommandResult Refused = EncryptFileWith(Path, "k", {}, Calls);
  EXPECT_FALSE(Read);
  EXPECT_EQ(Refused.Status, CommandStatus::Failed);
  EXPECT_NE(Refused.Message.find("needs " + std::to_string(Needed) + " bytes"), std::string::npos)
      << Refused.Message;
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"huge"});
}

}  // namespace
}  // namespace quenmire
