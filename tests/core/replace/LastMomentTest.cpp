// The last moment of a command: the result is named, the original is about
// to go. An editor that saves by writing a new file and renaming it over the
// name does so just then. Its save must survive, the command must say the
// file changed, and the result must go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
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
using testing::WriteBytes;

const std::string LastMomentKey = "last moment key";
const std::string SavedBytes = "the editor's newest save";

bool EndsWith(const char* Name, const char* Ending) {
  const std::size_t Length = std::strlen(Name), EndingLength = std::strlen(Ending);
  return Length >= EndingLength && std::strcmp(Name + Length - EndingLength, Ending) == 0;
}

// Which ways the file system has for the move of the original's name.
struct Ways {
  const char* Name;
  std::function<void(FileSystemCalls&)> Make;
};

void PrintTo(const Ways& What, std::ostream* Out) {
  *Out << What.Name;
}

const std::vector<Ways>& AllWays() {
  static const std::vector<Ways> All = {
      {"RenameFlag", [](FileSystemCalls&) {}},
      {"NoRenameFlag",
       [](FileSystemCalls& C) {
         C.RenameNoReplace = [](int, const char*, const char*) {
           errno = EINVAL;
           return -1;
         };
       }},
      {"NoRenameFlagNoLinks",
       [](FileSystemCalls& C) {
         testing::WithoutUnnamedFiles(C);
         C.RenameNoReplace = [](int, const char*, const char*) {
           errno = ENOSYS;
           return -1;
         };
         C.LinkAt = [](int, const char*, int, const char*, int) {
           errno = EPERM;
           return -1;
         };
       }},
  };
  return All;
}

// Calls Save once, at the first call that would move or remove the name
// Name: the moment just before the original goes.
FileSystemCalls SaveAtTheLastMoment(FileSystemCalls Calls, const std::string& Name,
                                    std::function<void()> Save) {
  auto Done = std::make_shared<bool>(false);
  const auto Once = [Done, Save, Name](const char* Touched) {
    if (!*Done && Name == Touched) {
      *Done = true;
      Save();
    }
  };
  Calls.RenameNoReplace = [Real = Calls.RenameNoReplace, Once](int Dir, const char* From,
                                                               const char* To) {
    Once(From);
    return Real(Dir, From, To);
  };
  Calls.Rename = [Real = Calls.Rename, Once](int Dir, const char* From, const char* To) {
    Once(From);
    return Real(Dir, From, To);
  };
  Calls.LinkAt = [Real = Calls.LinkAt, Once](int FromDir, const char* From, int ToDir,
                                             const char* To, int Flags) {
    Once(From);
    return Real(FromDir, From, ToDir, To, Flags);
  };
  Calls.UnlinkAt = [Real = Calls.UnlinkAt, Once](int Dir, const char* Name) {
    Once(Name);
    return Real(Dir, Name);
  };
  return Calls;
}

// Writes Bytes to a new file beside Path and renames it over Path.
void EditorSave(const std::string& Path, const std::string& Bytes) {
  const std::string Saving = Path + ".saving~";
  WriteBytes(Saving, Bytes);
  ASSERT_EQ(std::rename(Saving.c_str(), Path.c_str()), 0);
}

enum class LastMomentCommand { Encrypt, Decrypt };

class SaveAtTheLastMomentTest
    : public ::testing::TestWithParam<std::tuple<LastMomentCommand, Ways>> {};

TEST_P(SaveAtTheLastMomentTest, SurvivesAndTheResultGoes) {
  const auto& [Command, FileSystem] = GetParam();
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(2500, 41);
  std::string Name = "notes.txt";
  WriteBytes(Folder / Name, Plain);
  if (Command == LastMomentCommand::Decrypt) {
    ASSERT_TRUE(EncryptFile(Folder / Name, LastMomentKey).Succeeded());
    Name += ".qnm";
  }
  const std::string Path = Folder / Name;
  FileSystemCalls Calls = SystemCalls();
  FileSystem.Make(Calls);
  auto Saved = std::make_shared<bool>(false);
  Calls = SaveAtTheLastMoment(Calls, Name, [Path, Saved] {
    EditorSave(Path, SavedBytes);
    *Saved = true;
  });

  const CommandResult Result = Command == LastMomentCommand::Encrypt
                                   ? EncryptFileWith(Path, LastMomentKey, {}, Calls, 512)
                                   : DecryptFileWith(Path, LastMomentKey, {}, Calls, 512);
  ASSERT_TRUE(*Saved) << "the save was never made";
  EXPECT_EQ(Result.Status, CommandStatus::FileChanged) << Result.Message;
  EXPECT_NE(Result.Message.find(testing::InQuotes(Path) + " changed"), std::string::npos)
      << Result.Message;
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{Name});
  EXPECT_EQ(ReadBytes(Path), SavedBytes);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, SaveAtTheLastMomentTest,
                         ::testing::Combine(::testing::Values(LastMomentCommand::Encrypt,
                                                              LastMomentCommand::Decrypt),
                                            ::testing::ValuesIn(AllWays())),
                         [](const auto& Info) {
                           return std::string(std::get<0>(Info.param) == LastMomentCommand::Encrypt
                                                  ? "Encrypt"
                                                  : "Decrypt") +
                                  std::get<1>(Info.param).Name;
                         });

// Without a save, every way removes the original and leaves nothing hidden.
TEST(LastMoment, RemovesTheUnchangedOriginalByEveryWay) {
  for (const Ways& FileSystem : AllWays()) {
    TempFolder Folder;
    const std::string Plain = testing::RandomBytes(900, 42);
    WriteBytes(Folder / "a", Plain);
    FileSystemCalls Calls = SystemCalls();
    FileSystem.Make(Calls);
    const CommandResult Result = EncryptFileWith(Folder / "a", LastMomentKey, {}, Calls);
    EXPECT_EQ(Result.Status, CommandStatus::Encrypted) << FileSystem.Name << Result.Message;
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"a.qnm"}) << FileSystem.Name;
    EXPECT_EQ(ReadBytes(Folder / "a.qnm"), testing::ReferenceEncryptedFile(LastMomentKey, Plain));
  }
}

// The original moved aside cannot be removed: it goes back under its name,
// both files stay, and the message says why.
TEST(LastMoment, PutsTheOriginalBackWhenItCannotBeRemoved) {
  TempFolder Folder;
  const std::string Plain = testing::RandomBytes(900, 43);
  WriteBytes(Folder / "a", Plain);
  FileSystemCalls Calls = SystemCalls();
  Calls.UnlinkAt = [](int Dir, const char* Name) {
    if (EndsWith(Name, ".old")) {
      errno = EIO;
      return -1;
    }
    return SystemCalls().UnlinkAt(Dir, Name);
  };
  const CommandResult Result = EncryptFileWith(Folder / "a", LastMomentKey, {}, Calls);
  EXPECT_EQ(Result.Status, CommandStatus::OriginalNotRemoved) << Result.Message;
  EXPECT_NE(Result.Message.find(std::strerror(EIO)), std::string::npos) << Result.Message;
  EXPECT_EQ(Result.NewPath, Folder / "a.qnm");
  EXPECT_EQ(FolderNames(Folder.Path()), (std::vector<std::string>{"a", "a.qnm"}));
  EXPECT_EQ(ReadBytes(Folder / "a"), Plain);
  EXPECT_EQ(ReadBytes(Folder / "a.qnm"), testing::ReferenceEncryptedFile(LastMomentKey, Plain));
}

// The save cannot be put back under its name: it stays under the hidden
// name, which the message gives; nothing of it is lost.
TEST(LastMoment, NamesTheHiddenFileWhenTheSaveCannotBePutBack) {
  TempFolder Folder;
  WriteBytes(Folder / "a", "original contents");
  FileSystemCalls Calls = SystemCalls();
  Calls.RenameNoReplace = [](int Dir, const char* From, const char* To) {
    if (EndsWith(From, ".old")) {
      errno = EIO;
      return -1;
    }
    return SystemCalls().RenameNoReplace(Dir, From, To);
  };
  Calls = SaveAtTheLastMoment(Calls, "a", [&Folder] { EditorSave(Folder / "a", SavedBytes); });

  const CommandResult Result = EncryptFileWith(Folder / "a", LastMomentKey, {}, Calls);
  EXPECT_EQ(Result.Status, CommandStatus::FileChanged) << Result.Message;
  const std::vector<std::string> Names = FolderNames(Folder.Path());
  ASSERT_EQ(Names.size(), 1u);
  EXPECT_TRUE(Names[0].starts_with(".quenmire-") && Names[0].ends_with(".old")) << Names[0];
  EXPECT_EQ(ReadBytes(Folder / Names[0]), SavedBytes);
  EXPECT_NE(Result.Message.find(testing::InQuotes(Folder / Names[0])), std::string::npos)
      << Result.Message;
}

// Where the name cannot be moved at all, the file is checked and removed by
// name, as before; nothing is left behind.
TEST(LastMoment, RemovesByNameWhereTheNameCannotBeMoved) {
  TempFolder Folder;
  WriteBytes(Folder / "a", "contents");
  FileSystemCalls Calls = SystemCalls();
  Calls.RenameNoReplace = [](int Dir, const char* From, const char* To) {
    if (std::strcmp(From, "a") == 0) {
      errno = EINVAL;
      return -1;
    }
    return SystemCalls().RenameNoReplace(Dir, From, To);
  };
  Calls.Rename = [](int, const char*, const char*) {
    errno = EPERM;
    return -1;
  };
  const CommandResult Result = EncryptFileWith(Folder / "a", LastMomentKey, {}, Calls);
  EXPECT_EQ(Result.Status, CommandStatus::Encrypted) << Result.Message;
  EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"a.qnm"});
}

}  // namespace
}  // namespace quenmire
