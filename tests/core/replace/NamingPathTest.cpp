// The result gets its name without replacing anything, by the first way the
// file system offers: an unnamed file linked under the name, a rename with
// RENAME_NOREPLACE, a hard link and the removal of the temporary name, or a
// rename over an empty file reserved under the name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "tests/core/InjectedCalls.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::FolderNames;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WithoutUnnamedFiles;
using testing::WriteBytes;

const std::string NamingPathKey = "naming key";

// Replaces RenameNoReplace with one that changes nothing and always fails with Error, so the
// command has to name the result by a later way. NamingPaths passes EINVAL in some cases and
// ENOSYS in others, and both lead to the same steps.
void WithoutRenameFlag(FileSystemCalls& Calls, int Error) {
  Calls.RenameNoReplace = [Error](int, const char*, const char*) {
    errno = Error;
    return -1;
  };
}

// Makes every LinkAt fail with Error and link nothing. In NamingPaths, EPERM and EOPNOTSUPP both
// send the command on to the reservation.
void WithoutHardLinks(FileSystemCalls& Calls, int Error) {
  Calls.LinkAt = [Error](int, const char*, int, const char*, int) {
    errno = Error;
    return -1;
  };
}

// What the calls that name something Target did, in order. At the plain
// rename, also what stood under Target: the reservation.
struct NamingLog {
  // Step labels in call order. Only calls whose destination is Target are logged, so work on the
  // temporary name or on the original leaves no step.
  std::vector<std::string> Steps;
  // Filled by an lstat taken before the real rename runs, so it shows the file the rename
  // replaces, not the result.
  struct stat AtRename {};
  // True only if that lstat found something under Target; AtRename means nothing when this is
  // false.
  bool SawReservation = false;
};

// Each of the four wrappers forwards to the call it replaces, so logging changes no behaviour.
// Folder is needed because the lstat at the rename takes a path, not Dir. Log is shared because
// the lambdas are copied into the returned calls and the test reads it afterwards.
FileSystemCalls Logged(FileSystemCalls Calls, const std::string& Folder, const std::string& Target,
                       std::shared_ptr<NamingLog> Log) {
  Calls.RenameNoReplace = [Real = Calls.RenameNoReplace, Target, Log](int Dir, const char* From,
                                                                      const char* To) {
    // Logged before the real call and whatever its result, so a failed attempt still shows; this
    // is why every fallback path starts with "rename without replacing".
    if (Target == To) Log->Steps.push_back("rename without replacing");
    return Real(Dir, From, To);
  };
  Calls.LinkAt = [Real = Calls.LinkAt, Target, Log](int FromDir, const char* From, int ToDir,
                                                    const char* To, int Flags) {
    const int Result = Real(FromDir, From, ToDir, To, Flags);
    // errno is saved right after the real call and restored before returning. The command then
    // sees the link's own error even if the logging below sets errno.
    const int Error = errno;
    // The unnamed file may need two tries (without the capability for an
    // empty path): the one that named it counts.
    const bool Unnamed = *From == '\0' || From[0] == '/';
    // A plain link counts even when it fails. An unnamed link counts only when it succeeds, so a
    // failed first try does not add a second step; UnnamedFile expects exactly one "link unnamed".
    if (Target == To && (!Unnamed || Result == 0)) {
      Log->Steps.push_back(Unnamed ? "link unnamed" : "link");
    }
    errno = Error;
    return Result;
  };
  Calls.OpenAt = [Real = Calls.OpenAt, Target, Log](int Dir, const char* Name, int Flags,
                                                    mode_t Mode) {
    // Only an exclusive create under Target is a reservation; other opens of that name are not
    // logged.
    if (Target == Name && (Flags & O_EXCL) != 0) Log->Steps.push_back("reserve");
    return Real(Dir, Name, Flags, Mode);
  };
  Calls.Rename = [Real = Calls.Rename, Folder, Target, Log](int Dir, const char* From,
                                                            const char* To) {
    if (Target == To) {
      Log->Steps.push_back("rename");
      // Taken before Real, while the reservation still stands under Target.
      Log->SawReservation = lstat((Folder + "/" + Target).c_str(), &Log->AtRename) == 0;
    }
    return Real(Dir, From, To);
  };
  return Calls;
}

// Steps is the exact log expected for both encrypt and decrypt; Make takes ways away from the
// calls.
struct NamingPath {
  const char* Name;
  std::function<void(FileSystemCalls&)> Make;
  std::vector<std::string> Steps;
};

void PrintTo(const NamingPath& Path, std::ostream* Out) {
  *Out << Path.Name;
}

// Each later entry takes away more ways. Its Steps list the failed attempts, in order, before the
// way that finally names the file.
const std::vector<NamingPath>& NamingPaths() {
  static const std::vector<NamingPath> All = {
      {"UnnamedFile", [](FileSystemCalls&) {}, {"link unnamed"}},
      {"RenameFlag",
       [](FileSystemCalls& C) { WithoutUnnamedFiles(C); },
       {"rename without replacing"}},
      {"HardLinkWithoutRenameFlag",
       [](FileSystemCalls& C) {
         WithoutUnnamedFiles(C);
         WithoutRenameFlag(C, EINVAL);
       },
       {"rename without replacing", "link"}},
      // exFAT through FUSE: no rename flags, no links.
      {"ReservationWithoutLinks",
       [](FileSystemCalls& C) {
         WithoutUnnamedFiles(C);
         WithoutRenameFlag(C, EINVAL);
         WithoutHardLinks(C, EPERM);
       },
       {"rename without replacing", "link", "reserve", "rename"}},
      {"ReservationWithoutLinkSupport",
       [](FileSystemCalls& C) {
         WithoutUnnamedFiles(C);
         WithoutRenameFlag(C, ENOSYS);
         WithoutHardLinks(C, EOPNOTSUPP);
       },
       {"rename without replacing", "link", "reserve", "rename"}},
  };
  return All;
}

class NamedBy : public ::testing::TestWithParam<NamingPath> {};

TEST_P(NamedBy, RoundTripWithExactBytesAndNothingElseInTheFolder) {
  const NamingPath& Path = GetParam();
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(3000, 21);
  WriteBytes(Folder / "data.bin", Plain);
  FileSystemCalls Base = SystemCalls();
  Path.Make(Base);
  // The reservation paths are exactly those whose last step is the plain rename.
  const bool Reserves = Path.Steps.back() == "rename";

  auto Encrypting = std::make_shared<NamingLog>();
  const CommandResult Encrypted =
      EncryptFileWith(Folder / "data.bin", NamingPathKey, {},
                      Logged(Base, Folder.Path(), "data.bin.qnm", Encrypting), 512);
  ASSERT_EQ(Encrypted.Status, CommandStatus::Encrypted) << Encrypted.Message;
  // Whole-vector equality: an extra attempt, a missing one or another order fails.
  EXPECT_EQ(Encrypting->Steps, Path.Steps);
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"data.bin.qnm"});
  EXPECT_EQ(ReadBytes(Folder / "data.bin.qnm"),
            testing::ReferenceEncryptedFile(NamingPathKey, Plain));
  if (Reserves) {
    // Just before the rename, the name holds an empty file nobody can open.
    ASSERT_TRUE(Encrypting->SawReservation);
    EXPECT_TRUE(S_ISREG(Encrypting->AtRename.st_mode));
    EXPECT_EQ(Encrypting->AtRename.st_size, 0);
    // The mask covers the permission, setuid, setgid and sticky bits; all of them must be zero.
    EXPECT_EQ(Encrypting->AtRename.st_mode & 07777, 0u);
  }

  auto Decrypting = std::make_shared<NamingLog>();
  // The same Base is used again, so decrypting to data.bin must take the same way as encrypting to
  // data.bin.qnm.
  const CommandResult Decrypted =
      DecryptFileWith(Folder / "data.bin.qnm", NamingPathKey, {},
                      Logged(Base, Folder.Path(), "data.bin", Decrypting), 512);
  ASSERT_EQ(Decrypted.Status, CommandStatus::Decrypted) << Decrypted.Message;
  EXPECT_EQ(Decrypting->Steps, Path.Steps);
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"data.bin"});
  EXPECT_EQ(ReadBytes(Folder / "data.bin"), Plain);
}

INSTANTIATE_TEST_SUITE_P(Paths, NamedBy, ::testing::ValuesIn(NamingPaths()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// On the reservation path, another program takes the name at a chosen
// moment: whatever it put there stays, the original stays, nothing else.
struct Intrusion {
  const char* Name;
  // Called with the target's path before the exclusive create of the
  // target (Before) or right after it (After).
  bool After;
  // Act uses plain system calls, not Calls, as another program would.
  std::function<void(const std::string&)> Act;
};

void PrintTo(const Intrusion& What, std::ostream* Out) {
  *Out << What.Name;
}

const std::string TheirBytes = "another program's file";

// Before the create, the name already holds a file, so the exclusive create meets it. After the
// create, the reservation is replaced in one rename or removed and rewritten. In every case the
// command must notice before it renames.
const std::vector<Intrusion>& Intrusions() {
  static const std::vector<Intrusion> All = {
      {"TakesTheNameBeforeTheReservation", false,
       [](const std::string& Target) { WriteBytes(Target, TheirBytes); }},
      {"ReplacesTheReservation", true,
       [](const std::string& Target) {
         const std::string Theirs = Target + ".theirs";
         WriteBytes(Theirs, TheirBytes);
         // A rename over the reservation, so the name is never empty for a moment.
         ASSERT_EQ(rename(Theirs.c_str(), Target.c_str()), 0);
       }},
      {"RemovesTheReservationAndWritesItsOwn", true,
       [](const std::string& Target) {
         // Unlink and then write, so the name holds a new file in place of the reservation.
         ASSERT_EQ(unlink(Target.c_str()), 0);
         WriteBytes(Target, TheirBytes);
       }},
  };
  return All;
}

class ReservationTaken : public ::testing::TestWithParam<Intrusion> {};

TEST_P(ReservationTaken, KeepsTheirFileAndTheOriginal) {
  const Intrusion& What = GetParam();
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(1500, 22);
  WriteBytes(Folder / "data.bin", Plain);
  const std::string Target = Folder / "data.bin.qnm";
  FileSystemCalls Calls = SystemCalls();
  WithoutUnnamedFiles(Calls);
  WithoutRenameFlag(Calls, EINVAL);
  WithoutHardLinks(Calls, EPERM);
  auto Done = std::make_shared<bool>(false);
  Calls.OpenAt = [Real = Calls.OpenAt, &What, Target, Done](int Dir, const char* Name, int Flags,
                                                            mode_t Mode) {
    // Done makes Act run once, even if the command tries the exclusive create again.
    const bool Reserving = (Flags & O_EXCL) != 0 && std::strcmp(Name, "data.bin.qnm") == 0;
    if (Reserving && !*Done && !What.After) {
      *Done = true;
      What.Act(Target);
    }
    const int Fd = Real(Dir, Name, Flags, Mode);
    if (Reserving && !*Done && What.After) {
      *Done = true;
      What.Act(Target);
    }
    return Fd;
  };
  auto Renamed = std::make_shared<bool>(false);
  // Any rename onto the target counts. The test requires none, so the command never renames over a
  // file it did not reserve.
  Calls.Rename = [Renamed](int Dir, const char* From, const char* To) {
    if (std::strcmp(To, "data.bin.qnm") == 0) *Renamed = true;
    return SystemCalls().Rename(Dir, From, To);
  };

  const CommandResult Result = EncryptFileWith(Folder / "data.bin", NamingPathKey, {}, Calls);
  ASSERT_TRUE(*Done);
  EXPECT_FALSE(*Renamed);
  EXPECT_EQ(Result.Status, CommandStatus::TargetExists) << Result.Message;
  EXPECT_EQ(FolderNames(Folder.Path()), (std::vector<std::string>{"data.bin", "data.bin.qnm"}));
  EXPECT_EQ(ReadBytes(Folder / "data.bin"), Plain);
  EXPECT_EQ(ReadBytes(Target), TheirBytes);
}

INSTANTIATE_TEST_SUITE_P(Moments, ReservationTaken, ::testing::ValuesIn(Intrusions()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The rename over the reservation fails: the reservation goes again, the
// temporary file too, and the message says why.
TEST(Reservation, IsRemovedWhenTheRenameFails) {
  TempFolder Folder;
  WriteBytes(Folder / "data.bin", "contents");
  FileSystemCalls Calls = SystemCalls();
  WithoutUnnamedFiles(Calls);
  WithoutRenameFlag(Calls, ENOSYS);
  // Every earlier way is taken away, so the command reaches the reservation, and then its rename
  // fails with EIO.
  WithoutHardLinks(Calls, ENOSYS);
  Calls.Rename = [](int, const char*, const char*) {
    errno = EIO;
    return -1;
  };
  const CommandResult Result = EncryptFileWith(Folder / "data.bin", NamingPathKey, {}, Calls);
  EXPECT_EQ(Result.Status, CommandStatus::Failed);
  EXPECT_NE(Result.Message.find("Cannot name the new file"), std::string::npos) << Result.Message;
  EXPECT_NE(Result.Message.find(std::strerror(EIO)), std::string::npos) << Result.Message;
  // Only the original is left: both the reservation and the temporary file are gone.
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"data.bin"});
  EXPECT_EQ(ReadBytes(Folder / "data.bin"), "contents");
}

}  // namespace
}  // namespace quenmire
