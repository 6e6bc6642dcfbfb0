// A command that is killed after it moved the original aside and before it
// removed it leaves the user's file under a hidden name: the next command in
// the folder puts it back under the name it had, and never removes it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

const std::string StaleOriginalsKey = "aside key";
// The aside name of "data.bin": ".quenmire-" + the 64-bit FNV-1a hash of
// the name, worked out apart from the program, + ".old".
const std::string DataAside = ".quenmire-a190f73d237ca2ea.old";

struct Remains {
  const char* What;
  std::vector<std::string> Names;  // besides the aside file and "other"
  bool Locked;                     // a running command holds the aside file
  bool PutBack;
};

// Each case: a folder as a killed command left it, then an Encrypt of
// another file there.
TEST(StaleOriginals, TheNextCommandPutsTheFileBackUnderItsNameAndRemovesNothing) {
  const Remains Cases[] = {
      {"killed Encrypt: the result beside it", {"data.bin.qnm"}, false, true},
      {"a running command holds it", {"data.bin.qnm"}, true, false},
      {"no result tells its name", {}, false, false},
      {"its name is taken again", {"data.bin.qnm", "data.bin"}, false, false},
  };
  for (const Remains& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TempFolder Folder;
    WriteBytes(Folder / DataAside, "the original");
    for (const std::string& Name : Case.Names) WriteBytes(Folder / Name, "beside: " + Name);
    WriteBytes(Folder / "other", "another file");
    const int Held = open((Folder / DataAside).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Held, 0);
    if (Case.Locked) {
      ASSERT_EQ(flock(Held, LOCK_EX | LOCK_NB), 0);
    }

    std::vector<std::string> Told;
    CommandHooks Hooks;
    Hooks.PutBackOriginal = [&Told](const std::string& Path) { Told.push_back(Path); };
    const CommandResult Result =
        EncryptFileWith(Folder / "other", StaleOriginalsKey, Hooks, SystemCalls());
    close(Held);
    ASSERT_TRUE(Result.Succeeded()) << Result.Message;
    EXPECT_EQ(ReadBytes(Folder / "other.qnm"),
              testing::ReferenceEncryptedFile(StaleOriginalsKey, "another file"));

    std::vector<std::string> Expected = Case.Names;
    Expected.push_back(Case.PutBack ? "data.bin" : DataAside);
    Expected.push_back("other.qnm");
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(FolderNames(Folder.Path()), Expected);
    EXPECT_EQ(ReadBytes(Folder / (Case.PutBack ? "data.bin" : DataAside)), "the original");
    EXPECT_EQ(Told, Case.PutBack ? std::vector<std::string>{Folder / "data.bin"}
                                 : std::vector<std::string>{});
  }
}

// A killed Decrypt leaves "data.bin" beside the encrypted file's aside name.
TEST(StaleOriginals, AKilledDecryptsFileGoesBackUnderItsEncryptedName) {
  TempFolder Folder;
  const std::string Encrypted = testing::ReferenceEncryptedFile(StaleOriginalsKey, "plain");
  // The aside name of "data.bin.qnm", worked out as above.
  WriteBytes(Folder / ".quenmire-0c799f4e550be292.old", Encrypted);
  WriteBytes(Folder / "data.bin", "plain");
  WriteBytes(Folder / "other", "x");
  ASSERT_TRUE(EncryptFileWith(Folder / "other", StaleOriginalsKey, {}, SystemCalls()).Succeeded());
  EXPECT_EQ(FolderNames(Folder.Path()),
            (std::vector<std::string>{"data.bin", "data.bin.qnm", "other.qnm"}));
  EXPECT_EQ(ReadBytes(Folder / "data.bin.qnm"), Encrypted);
}

// The empty file that reserved the aside name, left by a crash before the
// move (a file system without rename flags): where its file is back under
// its name, or a result of it stands beside it, it holds nothing and goes.
TEST(StaleOriginals, AnEmptyReservationOfTheAsideNameGoesWhenItsFileIsThere) {
  const Remains Cases[] = {
      {"the file under its name", {"data.bin"}, false, true},
      {"the result beside it", {"data.bin.qnm"}, false, true},
      {"both", {"data.bin", "data.bin.qnm"}, false, true},
      {"a running command holds it", {"data.bin"}, true, false},
      {"nothing tells its name", {"data.bin.bak"}, false, false},
  };
  for (const Remains& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TempFolder Folder;
    WriteBytes(Folder / DataAside, "");
    ASSERT_EQ(chmod((Folder / DataAside).c_str(), 0), 0);
    for (const std::string& Name : Case.Names) WriteBytes(Folder / Name, "beside: " + Name);
    WriteBytes(Folder / "other", "another file");
    const int Held = open((Folder / DataAside).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Held, 0);
    if (Case.Locked) {
      ASSERT_EQ(flock(Held, LOCK_EX | LOCK_NB), 0);
    }

    std::vector<std::string> Removed, PutBack;
    CommandHooks Hooks;
    Hooks.RemovedTemporary = [&Removed](const std::string& Path) { Removed.push_back(Path); };
    Hooks.PutBackOriginal = [&PutBack](const std::string& Path) { PutBack.push_back(Path); };
    const CommandResult Result =
        EncryptFileWith(Folder / "other", StaleOriginalsKey, Hooks, SystemCalls());
    close(Held);
    ASSERT_TRUE(Result.Succeeded()) << Result.Message;

    std::vector<std::string> Expected = Case.Names;
    if (!Case.PutBack) Expected.push_back(DataAside);
    Expected.push_back("other.qnm");
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(FolderNames(Folder.Path()), Expected);
    for (const std::string& Name : Case.Names) {
      EXPECT_EQ(ReadBytes(Folder / Name), "beside: " + Name);
    }
    EXPECT_EQ(Removed, Case.PutBack ? std::vector<std::string>{Folder / DataAside}
                                    : std::vector<std::string>{});
    EXPECT_TRUE(PutBack.empty());
  }
}

}  // namespace
}  // namespace quenmire
