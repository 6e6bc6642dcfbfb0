// A FUSE mount that caches attributes (mergerfs, about a second) answers a
// look at a file with its status from before the naming that the previous
// command did, and refreshes it in the middle of the next command. The
// commands must not take that refresh for another program's change, and
// must still see every real change, also one made beside the mount (on a
// branch of the pool), which the cache hides from a plain look.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "tests/power/MemoryFileSystem.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire::testing {
namespace {

const std::string StaleAttributesKey = "stale attributes";
const std::string StaleAttributesNewKey = "stale attributes, new";

// mergerfs: no unnamed files, no RENAME_NOREPLACE: the result is named by a
// hard link and the removal of its temporary name.
Refusals Pool(std::size_t CacheCalls) {
  return {.UnnamedFiles = true, .RenameNoReplace = true, .StaleAttributeCalls = CacheCalls};
}

std::vector<std::string> Names(const MemoryFileSystem& Fs) {
  std::vector<std::string> All;
  const Inode& Root = Fs.Live().at(RootInode);
  for (const auto& [Name, Number] : Fs.Live().at(Root.Entries.at("d")).Entries) All.push_back(Name);
  return All;
}

const std::string& Bytes(const MemoryFileSystem& Fs, const std::string& Name) {
  const Inode& Root = Fs.Live().at(RootInode);
  return Fs.Live().at(Fs.Live().at(Root.Entries.at("d")).Entries.at(Name)).Data;
}

// Each command starts right after the one before, the cache holding what
// that one's naming left; the cache's life, counted in calls, runs out at a
// different moment of the next command in each case.
TEST(StaleAttributes, TheNextCommandRightAfterTheNamingGoesThrough) {
  const std::string Plain = RandomBytes(3000, 41);
  for (const std::size_t CacheCalls : {5, 10, 20, 40, 80, 160, 320}) {
    SCOPED_TRACE(CacheCalls);
    MemoryFileSystem Fs(Pool(CacheCalls));
    Fs.AddFolder("/d");
    Fs.AddFile("/d/f", Plain, 0640, {1000, 0});
    const FileSystemCalls Calls = Fs.Calls();

    CommandResult Result = EncryptFileWith("/d/f", StaleAttributesKey, {}, Calls, 1024);
    ASSERT_EQ(Result.Status, CommandStatus::Encrypted) << Result.Message;
    Result = RekeyFileWith("/d/f.qnm", StaleAttributesKey, StaleAttributesNewKey, {}, Calls, 1024);
    ASSERT_EQ(Result.Status, CommandStatus::Encrypted) << Result.Message;
    EXPECT_EQ(Bytes(Fs, "f.qnm"), ReferenceEncryptedFile(StaleAttributesNewKey, Plain));
    Result = DecryptFileWith("/d/f.qnm", StaleAttributesNewKey, {}, Calls, 1024);
    ASSERT_EQ(Result.Status, CommandStatus::Decrypted) << Result.Message;
    Result = EncryptFileWith("/d/f", StaleAttributesKey, {}, Calls, 1024);
    ASSERT_EQ(Result.Status, CommandStatus::Encrypted) << Result.Message;
    EXPECT_EQ(Names(Fs), std::vector<std::string>{"f.qnm"});
    EXPECT_EQ(Bytes(Fs, "f.qnm"), ReferenceEncryptedFile(StaleAttributesKey, Plain));
  }
}

struct OutsideChange {
  const char* Name;
  // Made through Calls beside the mount; the name the changed file has after.
  std::function<void(const FileSystemCalls& Calls)> Make;
  const char* NameAfter;
  std::function<std::string(const std::string& Plain)> After;  // its bytes then
};

void WriteAt(const FileSystemCalls& Calls, const char* Path, int Flags, const std::string& Data) {
  const int Fd = Calls.OpenAt(AT_FDCWD, Path, O_WRONLY | O_CLOEXEC | Flags, 0600);
  ASSERT_GE(Fd, 0);
  ASSERT_EQ(Calls.Write(Fd, Data.data(), Data.size()), static_cast<ssize_t>(Data.size()));
  ASSERT_EQ(Calls.Close(Fd), 0);
}

const std::vector<OutsideChange>& OutsideChanges() {
  static const std::vector<OutsideChange> All = {
      {"Written", [](const FileSystemCalls& C) { WriteAt(C, "/d/f", 0, "rewritten"); }, "f",
       [](const std::string& P) { return "rewritten" + P.substr(9); }},
      {"Truncated",
       [](const FileSystemCalls& C) {
         const int Fd = C.OpenAt(AT_FDCWD, "/d/f", O_WRONLY | O_CLOEXEC, 0);
         ASSERT_GE(Fd, 0);
         ASSERT_EQ(C.FTruncate(Fd, 100), 0);
         ASSERT_EQ(C.Close(Fd), 0);
       },
       "f", [](const std::string& P) { return P.substr(0, 100); }},
      {"Replaced",
       [](const FileSystemCalls& C) {
         WriteAt(C, "/d/.saving", O_CREAT | O_EXCL, "the saved version");
         ASSERT_EQ(C.Rename(AT_FDCWD, "/d/.saving", "/d/f"), 0);
       },
       "f", [](const std::string&) { return std::string("the saved version"); }},
      {"Moved", [](const FileSystemCalls& C) { ASSERT_EQ(C.Rename(AT_FDCWD, "/d/f", "/d/g"), 0); },
       "g", [](const std::string& P) { return P; }},
  };
  return All;
}

void PrintTo(const OutsideChange& Change, std::ostream* Out) {
  *Out << Change.Name;
}

class StaleAttributesChange : public ::testing::TestWithParam<OutsideChange> {};

// The cache lives longer than the command: only a fresh look sees the change.
TEST_P(StaleAttributesChange, IsStillSeen) {
  const OutsideChange& Change = GetParam();
  MemoryFileSystem Fs(Pool(100000));
  Fs.AddFolder("/d");
  const std::string Plain = RandomBytes(3000, 42);
  Fs.AddFile("/d/f", Plain, 0640, {1000, 0});
  const FileSystemCalls Plainly = Fs.Calls();
  FileSystemCalls Calls = Plainly;
  auto Reads = std::make_shared<int>(0);
  Calls.Read = [&Fs, &Change, Plainly, Reads](int Fd, void* Buffer, size_t Count) {
    if (++*Reads == 2) Fs.FromOutside([&] { Change.Make(Plainly); });
    return Plainly.Read(Fd, Buffer, Count);
  };
  // A look at the file before the command: the cache holds its status.
  struct stat Before {};
  ASSERT_EQ(Plainly.FStatAt(AT_FDCWD, "/d/f", &Before, 0), 0);

  const CommandResult Result = EncryptFileWith("/d/f", StaleAttributesKey, {}, Calls, 1024);
  ASSERT_GE(*Reads, 2) << "the change was never made";
  EXPECT_EQ(Result.Status, CommandStatus::FileChanged) << Result.Message;
  EXPECT_EQ(Names(Fs), std::vector<std::string>{Change.NameAfter});
  EXPECT_EQ(Bytes(Fs, Change.NameAfter), Change.After(Plain));
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleAttributesChange, ::testing::ValuesIn(OutsideChanges()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace quenmire::testing
