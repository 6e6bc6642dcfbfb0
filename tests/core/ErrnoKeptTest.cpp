// The error a failed call reports is the one in its message, even when the
// message's own allocation changes errno (an allocator may, also on
// success). This program replaces the global operator new so that, while
// armed, every allocation sets errno to EDOM.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "tests/core/InjectedCalls.h"
#include "tests/support/TempFolder.h"

namespace quenmire::testing {
// In ClobberingAllocator.cpp: while on, every allocation sets errno to EDOM.
void ClobberErrnoOnAllocation(bool On);
}  // namespace quenmire::testing

namespace quenmire {
namespace {

using testing::Always;
using testing::FailOnce;
using testing::TempFolder;
using testing::WriteBytes;

bool IsNewFile(int Fd) {
  return (fcntl(Fd, F_GETFL) & O_ACCMODE) == O_WRONLY;
}

struct FailingStep {
  const char* Name;
  std::function<void(FileSystemCalls&)> Inject;
};

void PrintTo(const FailingStep& Step, std::ostream* Out) {
  *Out << Step.Name;
}

// Each fails with EIO, a failure no step tolerates.
const std::vector<FailingStep>& Steps() {
  static const std::vector<FailingStep> All = {
      {"OwnerCheck",
       [](FileSystemCalls& C) {
         C.FStat = FailOnce(
             C.FStat, [](int Fd, struct stat*) { return IsNewFile(Fd); }, EIO);
       }},
      {"Permissions", [](FileSystemCalls& C) { C.FChmod = FailOnce(C.FChmod, Always, EIO); }},
      {"ModificationTime",
       [](FileSystemCalls& C) { C.FUtimens = FailOnce(C.FUtimens, Always, EIO); }},
      {"FileSync",
       [](FileSystemCalls& C) {
         C.FSync = FailOnce(
             C.FSync, [](int Fd) { return IsNewFile(Fd); }, EIO);
       }},
      {"CloseOfTheTemporaryFile",
       [](FileSystemCalls& C) {
         testing::WithoutUnnamedFiles(C);
         C.Close = [](int Fd) {
           const bool NewFile = IsNewFile(Fd);
           SystemCalls().Close(Fd);
           if (!NewFile) return 0;
           errno = EIO;
           return -1;
         };
       }},
  };
  return All;
}

class ErrnoKept : public ::testing::TestWithParam<FailingStep> {};

TEST_P(ErrnoKept, TheMessageGivesTheFailedCallsError) {
  TempFolder Folder;
  WriteBytes(Folder / "f", "contents");
  FileSystemCalls Calls = SystemCalls();
  GetParam().Inject(Calls);

  testing::ClobberErrnoOnAllocation(true);
  const CommandResult Result = EncryptFileWith(Folder / "f", "key", {}, Calls);
  testing::ClobberErrnoOnAllocation(false);
  EXPECT_EQ(Result.Status, CommandStatus::Failed);
  EXPECT_NE(Result.Message.find(std::strerror(EIO)), std::string::npos) << Result.Message;
  EXPECT_EQ(Result.Message.find(std::strerror(EDOM)), std::string::npos) << Result.Message;
}

INSTANTIATE_TEST_SUITE_P(Steps, ErrnoKept, ::testing::ValuesIn(Steps()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The replaced allocator does change errno: without it this test proves
// nothing.
TEST(ErrnoKept, TheAllocatorChangesErrno) {
  errno = 0;
  testing::ClobberErrnoOnAllocation(true);
  void* Memory = ::operator new(100);
  testing::ClobberErrnoOnAllocation(false);
  EXPECT_EQ(errno, EDOM);
  ::operator delete(Memory);
}

}  // namespace
}  // namespace quenmire
