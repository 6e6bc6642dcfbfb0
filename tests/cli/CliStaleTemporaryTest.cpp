// quenmire-cli tells on standard error which remains of an interrupted
// command it removed before its own work, and which it left because they may
// hold the only whole copy of a file, naming each by its bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/cli/CliProcess.h"
#include "tests/support/HiddenNames.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempFolder;
using testing::WriteBytes;

TEST(CliStaleTemporary, SaysWhichFileItRemovedAndLeavesALockedOne) {
  TempFolder Top;
  // A folder name that is no valid text: the line carries its bytes.
  const std::string Folder = Top / "f\xff\xfe";
  ASSERT_EQ(mkdir(Folder.c_str(), 0700), 0);
  const std::string Stale = testing::TemporaryNameOf("data", "00112233");
  const std::string Running = testing::TemporaryNameOf("data", "aabbccdd");
  WriteBytes(Folder + "/" + Stale, "remains of a killed command");
  WriteBytes(Folder + "/" + Running, "a command still writing");
  const int Held = open((Folder + "/" + Running).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(Held, 0);
  ASSERT_EQ(flock(Held, LOCK_EX | LOCK_NB), 0);
  const std::string Plain = "the contents";
  WriteBytes(Folder + "/data", Plain);
  WriteBytes(Top / "key", "stale key");

  const testing::CliRun Run = RunCli({"encrypt", "--key-file", Top / "key", Folder + "/data"});
  close(Held);
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Run.Out, Folder + "/data.qnm\n");
  EXPECT_EQ(Run.Err, "quenmire-cli: removed \"" + Folder + "/" + Stale +
                         "\", an unfinished file that an interrupted command left\n");
  EXPECT_EQ(FolderNames(Folder), (std::vector<std::string>{Running, "data.qnm"}));
  EXPECT_EQ(ReadBytes(Folder + "/" + Running), "a command still writing");
  EXPECT_EQ(ReadBytes(Folder + "/data.qnm"), testing::ReferenceEncryptedFile("stale key", Plain));
}

TEST(CliStaleTemporary, SaysWhichFileItLeftAsItMayBeTheOnlyCopy) {
  TempFolder Folder;
  // A change of key cut between its steps: the name is empty, the complete
  // result under its temporary name. And an older version's temporary.
  const std::string Lost = testing::TemporaryNameOf("lost.qnm");
  const std::string Older = ".quenmire-00112233445566ff.tmp";
  WriteBytes(Folder / Lost, "the file under its new key");
  WriteBytes(Folder / Older, "who knows");
  WriteBytes(Folder / "data", "the contents");
  WriteBytes(Folder / "key", "stale key");

  const testing::CliRun Run =
      RunCli({"encrypt", "--key-file", Folder / "key", Folder / "data"});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Run.Out, Folder / "data.qnm" + "\n");
  // In the folder's order.
  const std::string LostLine = "quenmire-cli: left \"" + Folder / Lost +
                               "\" in place, a file that an interrupted command left: it may "
                               "hold the only whole copy of a file\n";
  const std::string OlderLine = "quenmire-cli: left \"" + Folder / Older +
                                "\" in place, a file that an interrupted command left: it may "
                                "hold the only whole copy of a file\n";
  EXPECT_TRUE(Run.Err == LostLine + OlderLine || Run.Err == OlderLine + LostLine) << Run.Err;
  EXPECT_EQ(ReadBytes(Folder / Lost), "the file under its new key");
  EXPECT_EQ(ReadBytes(Folder / Older), "who knows");
  EXPECT_EQ(ReadBytes(Folder / "data.qnm"), testing::ReferenceEncryptedFile("stale key", "the contents"));
}

}  // namespace
}  // namespace quenmire
