// File systems that store no permission bits, owner or times (FAT, exFAT,
// some network mounts) answer fchmod, fchown and futimens with ENOSYS, EPERM
// or EOPNOTSUPP. The command goes on when the result lets nobody in that the
// original kept out, and refuses otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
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

const std::string UnkeptMetadataKey = "metadata key";

template <typename Call>
void Failing(Call& Entry, int Error) {
  Entry = [Error](auto...) {
    errno = Error;
    return -1;
  };
}

// A file system that stores no permission bits stores no ACL either.
void NoBits(FileSystemCalls& Calls, int Error) {
  Failing(Calls.FChmod, Error);
  Failing(Calls.AclSetFd, Error);
}

struct Unkept {
  const char* Name;
  mode_t OriginalMode;
  std::function<void(FileSystemCalls&)> Inject;
  bool GoesOn;
  const char* MessagePart;  // for a refusal
  int Error;                // for a refusal: its text is in the message
};

void PrintTo(const Unkept& Case, std::ostream* Out) {
  *Out << Case.Name;
}

// The new file is made with 0600 before its bits are set.
const std::vector<Unkept>& UnkeptMetadataCases() {
  static const std::vector<Unkept> All = {
      {"BitsNotStoredResultNarrower", 0644, [](FileSystemCalls& C) { NoBits(C, ENOSYS); }, true, "",
       0},
      {"BitsNotSupportedResultEqual", 0600, [](FileSystemCalls& C) { NoBits(C, EOPNOTSUPP); }, true,
       "", 0},
      {"BitsNotPermittedResultWider", 0400, [](FileSystemCalls& C) { NoBits(C, EPERM); }, false,
       "Cannot set the permissions of the new file", EPERM},
      {"BitsNotStoredResultWider", 0440, [](FileSystemCalls& C) { NoBits(C, ENOSYS); }, false,
       "Cannot set the permissions of the new file", ENOSYS},
      {"BitsFailForAnotherReason", 0644, [](FileSystemCalls& C) { Failing(C.FChmod, EIO); }, false,
       "Cannot set the permissions of the new file", EIO},
      {"TimesNotStored", 0644, [](FileSystemCalls& C) { Failing(C.FUtimens, ENOSYS); }, true, "",
       0},
      {"TimesNotPermitted", 0644, [](FileSystemCalls& C) { Failing(C.FUtimens, EPERM); }, true, "",
       0},
      // rclone's mount: every ACL call on a file fails with EIO, on a folder
      // with ENOTSUP; the folder's answer shows that no ACL is kept there.
      {"AclReadIoErrorOnAMountWithoutAcls", 0640,
       [](FileSystemCalls& C) {
         C.AclGetFd = [](int Fd) -> acl_t {
           struct stat Status {};
           errno = fstat(Fd, &Status) == 0 && S_ISDIR(Status.st_mode) ? ENOTSUP : EIO;
           return nullptr;
         };
         Failing(C.AclSetFd, EIO);
       },
       true, "", 0},
      // Where the folder's ACL reads, the file's EIO is a real failure.
      {"AclReadIoError", 0640,
       [](FileSystemCalls& C) {
         C.AclGetFd = [](int Fd) -> acl_t {
           struct stat Status {};
           if (fstat(Fd, &Status) == 0 && S_ISDIR(Status.st_mode)) {
             return acl_from_text("u::rwx,g::r-x,o::r-x");
           }
           errno = EIO;
           return nullptr;
         };
       },
       false, "Cannot read the access list of the original", EIO},
      {"NothingKept", 0600,
       [](FileSystemCalls& C) {
         NoBits(C, EOPNOTSUPP);
         Failing(C.FUtimens, EOPNOTSUPP);
       },
       true, "", 0},
  };
  return All;
}

class UnkeptMetadata : public ::testing::TestWithParam<Unkept> {};

TEST_P(UnkeptMetadata, GoesOnOnlyWhenTheResultIsNoMoreOpen) {
  const Unkept& Case = GetParam();
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(700, 31);
  WriteBytes(Folder / "f", Plain);
  ASSERT_EQ(chmod((Folder / "f").c_str(), Case.OriginalMode), 0);
  const timespec Old[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (Folder / "f").c_str(), Old, 0), 0);
  FileSystemCalls Calls = SystemCalls();
  Case.Inject(Calls);

  const CommandResult Result = EncryptFileWith(Folder / "f", UnkeptMetadataKey, {}, Calls);
  if (!Case.GoesOn) {
    EXPECT_EQ(Result.Status, CommandStatus::Failed);
    EXPECT_NE(Result.Message.find(Case.MessagePart), std::string::npos) << Result.Message;
    EXPECT_NE(Result.Message.find(std::strerror(Case.Error)), std::string::npos) << Result.Message;
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"f"});
    EXPECT_EQ(ReadBytes(Folder / "f"), Plain);
    return;
  }
  ASSERT_EQ(Result.Status, CommandStatus::Encrypted) << Result.Message;
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"f.qnm"});
  EXPECT_EQ(ReadBytes(Folder / "f.qnm"), testing::ReferenceEncryptedFile(UnkeptMetadataKey, Plain));
  struct stat Status {};
  ASSERT_EQ(lstat((Folder / "f.qnm").c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777 & ~Case.OriginalMode, 0u) << std::oct << Status.st_mode;
  // The decryption goes the same way and restores the bytes.
  ASSERT_TRUE(DecryptFileWith(Folder / "f.qnm", UnkeptMetadataKey, {}, Calls).Succeeded());
  EXPECT_EQ(ReadBytes(Folder / "f"), Plain);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnkeptMetadata, ::testing::ValuesIn(UnkeptMetadataCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Root works on another user's file on a file system that cannot change
// owners: the result, owned by root and in root's group, gives that group
// and the others (the original group's members among them) only the bits
// the original gave both its group and the others.
TEST(UnkeptOwner, GivesTheGroupAndTheOthersOnlyWhatBothHad) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  const struct {
    mode_t Original, Result;
  } Cases[] = {{0600, 0600}, {0640, 0600}, {0664, 0644}, {0756, 0744}, {0677, 0677}, {0604, 0600}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Original));
    TempFolder Folder;
    WriteBytes(Folder / "theirs", "another user's contents");
    ASSERT_EQ(chown((Folder / "theirs").c_str(), 4321, 8765), 0);
    ASSERT_EQ(chmod((Folder / "theirs").c_str(), Case.Original), 0);
    FileSystemCalls Calls = SystemCalls();
    Failing(Calls.FChown, EPERM);

    const CommandResult Result = EncryptFileWith(Folder / "theirs", UnkeptMetadataKey, {}, Calls);
    ASSERT_EQ(Result.Status, CommandStatus::Encrypted) << Result.Message;
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"theirs.qnm"});
    struct stat Status {};
    ASSERT_EQ(lstat((Folder / "theirs.qnm").c_str(), &Status), 0);
    EXPECT_EQ(Status.st_gid, getegid());
    EXPECT_EQ(Status.st_mode & 0777, Case.Result) << std::oct << Status.st_mode;
  }
}

}  // namespace
}  // namespace quenmire
