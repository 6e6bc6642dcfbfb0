// The steps that put a rekeyed file in place of the original, made to fail
// through the system-call seam: the name keeps the file under its old key
// (or, once the rename is done, holds it under the new one), no hidden file
// is left, and the message says why.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "tests/core/InjectedCalls.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::Always;
using testing::FailFolderSync;
using testing::FailOnce;
using testing::FolderNames;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WithoutUnnamedFiles;
using testing::WriteBytes;

const std::string OldKey = "old rekey key";
const std::string RekeyFailureNewKey = "new key";

struct RekeyFailure {
  const char* Name;
  std::function<void(FileSystemCalls&)> Inject;
  bool Replaced;  // the name holds the file under the new key
  const char* MessagePart;
};

void PrintTo(const RekeyFailure& Point, std::ostream* Out) {
  *Out << Point.Name;
}

const RekeyFailure Failures[] = {
    // The hidden name is not known to be on disk: the original must stay.
    {"FolderSyncBeforeReplacing", [](FileSystemCalls& C) { C.FSync = FailFolderSync(1, EIO); },
     false, "Cannot write the folder"},
    {"FolderSyncBeforeReplacingWithTemporaryName",
     [](FileSystemCalls& C) {
       WithoutUnnamedFiles(C);
       C.FSync = FailFolderSync(1, EIO);
     },
     false, "Cannot write the folder"},
    {"RenameOverOriginal", [](FileSystemCalls& C) { C.Rename = FailOnce(C.Rename, Always, EIO); },
     false, "Cannot put the new file in place of"},
    // The rename is done but not known to be on disk: said, not hidden.
    {"FolderSyncAfterReplacing", [](FileSystemCalls& C) { C.FSync = FailFolderSync(2, EIO); }, true,
     "could not be written to disk"},
};

class RekeyFailureTest : public ::testing::TestWithParam<RekeyFailure> {};

TEST_P(RekeyFailureTest, TheNameHoldsOneWholeFileAndNoHiddenFileIsLeft) {
  const RekeyFailure& Point = GetParam();
  TempFolder Folder;
  const std::string Path = Folder / "a.qnm";
  const std::string Plain = testing::RandomBytes(1000, 7);
  const std::string Original = testing::ReferenceEncryptedFile(OldKey, Plain);
  WriteBytes(Path, Original);

  FileSystemCalls Calls = SystemCalls();
  Point.Inject(Calls);
  const CommandResult Result = RekeyFileWith(Path, OldKey, RekeyFailureNewKey, {}, Calls, 256);

  EXPECT_NE(Result.Message.find(Point.MessagePart), std::string::npos) << Result.Message;
  EXPECT_NE(Result.Message.find(std::strerror(EIO)), std::string::npos) << Result.Message;
  EXPECT_EQ(Result.Title, "File error");
  EXPECT_EQ(Result.Succeeded(), Point.Replaced);
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"a.qnm"});
  // No length is recorded on the original: its zero padding is carried over.
  const std::string Rekeyed = testing::ReferenceEncryptedFile(
      RekeyFailureNewKey, Plain + testing::ZeroPadding(OldKey.size(), Plain.size()));
  EXPECT_TRUE(ReadBytes(Path) == (Point.Replaced ? Rekeyed : Original))
      << (Point.Replaced ? "not the file under the new key" : "not the original");
}

INSTANTIATE_TEST_SUITE_P(Steps, RekeyFailureTest, ::testing::ValuesIn(Failures),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace quenmire
