// -r and -q: which files under a folder are taken, what is skipped with a
// word, the summary and the exit status; and the silence of -q.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CliProcess.h"
#include "tests/support/HiddenNames.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::CliRun;
using testing::ReadBytes;
using testing::ReferenceEncryptedFile;
using testing::RunCli;
using testing::TempFolder;
using testing::WriteBytes;

const std::string CliTreeKey = "tree key";

// A tree with a bit of everything: ordinary files (one empty), an encrypted
// file, a link to a file outside and one to a folder, a named pipe and a
// temporary file of Quenmire's.
void MakeTree(const TempFolder& Folder) {
  WriteBytes(Folder / "key", CliTreeKey);
  WriteBytes(Folder / "outside", "outside");
  ASSERT_EQ(mkdir((Folder / "t").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((Folder / "t/sub").c_str(), 0700), 0);
  WriteBytes(Folder / "t/a", "alpha");
  WriteBytes(Folder / "t/empty", "");
  WriteBytes(Folder / "t/sub/b", "beta");
  WriteBytes(Folder / "t/old.qnm", ReferenceEncryptedFile(CliTreeKey, "old"));
  WriteBytes(Folder / "t/" + testing::TemporaryNameOf("a"), "left by a crash");
  ASSERT_EQ(symlink("../outside", (Folder / "t/link").c_str()), 0);
  ASSERT_EQ(symlink("..", (Folder / "t/sub/up").c_str()), 0);
  ASSERT_EQ(mkfifo((Folder / "t/pipe").c_str(), 0600), 0);
}

std::vector<std::string> SkippedLines(const TempFolder& Folder) {
  return {
      Folder / "t/" + testing::TemporaryNameOf("a") + ": skipped: a temporary file of Quenmire's",
      Folder / "t/link" + ": skipped: a link (links are not followed)",
      Folder / "t/pipe" + ": skipped: not an ordinary file",
      Folder / "t/sub/up" + ": skipped: a link (links are not followed)"};
}

std::string Lines(const std::vector<std::string>& List) {
  std::string Text;
  for (const std::string& Line : List) Text += Line + "\n";
  return Text;
}

TEST(CliRecursive, EncryptsThePlainFilesAndDecryptsTheEncryptedOnes) {
  TempFolder Folder;
  MakeTree(Folder);
  const CliRun Encrypt = RunCli({"encrypt", "-r", "--key-file", Folder / "key", Folder / "t"});
  EXPECT_EQ(Encrypt.ExitCode, 0) << Encrypt.Err;
  EXPECT_EQ(Encrypt.Out,
            Lines({Folder / "t/a.qnm", Folder / "t/empty.qnm", Folder / "t/sub/b.qnm"}));
  // The tree's listing skips the temporary; the first command in its folder
  // then removes it, since no running command holds its lock.
  std::vector<std::string> Err = SkippedLines(Folder);
  Err.insert(Err.begin() + 1, "quenmire-cli: removed \"" + Folder / "t/" +
                                  testing::TemporaryNameOf("a") +
                                  "\", an unfinished file that an interrupted command left");
  Err.push_back("quenmire-cli: 3 files encrypted, 0 failed, 4 skipped");
  EXPECT_EQ(Encrypt.Err, Lines(Err));
  EXPECT_EQ(ReadBytes(Folder / "t/a.qnm"), ReferenceEncryptedFile(CliTreeKey, "alpha"));
  EXPECT_EQ(ReadBytes(Folder / "t/empty.qnm"), ReferenceEncryptedFile(CliTreeKey, ""));
  EXPECT_EQ(ReadBytes(Folder / "t/old.qnm"),
            ReferenceEncryptedFile(CliTreeKey, "old"));  // not twice
  EXPECT_EQ(ReadBytes(Folder / "outside"), "outside");   // not through the link

  const CliRun Decrypt = RunCli({"decrypt", "-r", "--key-file", Folder / "key", Folder / "t"});
  EXPECT_EQ(Decrypt.ExitCode, 0) << Decrypt.Err;
  EXPECT_EQ(Decrypt.Out,
            Lines({Folder / "t/a", Folder / "t/empty", Folder / "t/old", Folder / "t/sub/b"}));
  EXPECT_EQ(ReadBytes(Folder / "t/a"), "alpha");
  EXPECT_EQ(ReadBytes(Folder / "t/empty"), "");
  // Made by nettle without a recorded length: padded.
  EXPECT_EQ(ReadBytes(Folder / "t/old"), "old" + testing::ZeroPadding(CliTreeKey.size(), 3));
  EXPECT_FALSE(std::filesystem::exists(Folder / "t/" + testing::TemporaryNameOf("a")));
}

TEST(CliRecursive, CountsTheFailuresAndExitsWithOne) {
  TempFolder Folder;
  MakeTree(Folder);
  WriteBytes(Folder / "t/a.qnm", "taken");  // a's target name is taken
  WriteBytes(Folder / "single", "single");  // a file given as such beside the folder
  const CliRun Run =
      RunCli({"encrypt", "-r", "--key-file", Folder / "key", Folder / "t", Folder / "single"});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_NE(Run.Err.find(Folder / "t/a" + ": Cannot create"), std::string::npos) << Run.Err;
  EXPECT_TRUE(Run.Err.ends_with("quenmire-cli: 3 files encrypted, 1 failed, 4 skipped\n"))
      << Run.Err;
  EXPECT_EQ(ReadBytes(Folder / "t/a"), "alpha");
  EXPECT_EQ(ReadBytes(Folder / "t/a.qnm"), "taken");
  EXPECT_EQ(ReadBytes(Folder / "single.qnm"), ReferenceEncryptedFile(CliTreeKey, "single"));
}

TEST(CliRecursive, RekeysOnlyTheEncryptedFiles) {
  TempFolder Folder;
  MakeTree(Folder);
  WriteBytes(Folder / "new", "new key");
  const CliRun Run = RunCli({"rekey", "-r", "--key-file", Folder / "key", "--new-key-file",
                             Folder / "new", Folder / "t"});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Run.Out, Folder / "t/old.qnm" + "\n");
  EXPECT_TRUE(Run.Err.ends_with("quenmire-cli: 1 file given a new key, 0 failed, 4 skipped\n"))
      << Run.Err;
  EXPECT_EQ(ReadBytes(Folder / "t/old.qnm"),
            ReferenceEncryptedFile("new key", "old" + testing::ZeroPadding(CliTreeKey.size(), 3)));
  EXPECT_EQ(ReadBytes(Folder / "t/a"), "alpha");
}

// A run over many files looks in each of their folders once for what killed
// commands left: every folder, not just the first.
TEST(CliRecursive, LooksInEveryFolderForLeftovers) {
  TempFolder Folder;
  WriteBytes(Folder / "key", CliTreeKey);
  std::string Removed;
  for (const std::string Sub : {"one", "two"}) {
    ASSERT_EQ(mkdir((Folder / Sub).c_str(), 0700), 0);
    for (const std::string File : {"x", "y", "z"}) WriteBytes(Folder / Sub + "/" + File, File);
    WriteBytes(Folder / Sub + "/" + testing::TemporaryNameOf("x"), "left by a crash");
    Removed += "quenmire-cli: removed \"" + Folder / Sub + "/" + testing::TemporaryNameOf("x") +
               "\", an unfinished file that an interrupted "
               "command left\n";
  }
  const CliRun Run =
      RunCli({"encrypt", "-r", "--key-file", Folder / "key", Folder / "one", Folder / "two"});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  std::string Said;  // the removal lines, in order
  for (std::size_t Start = 0, End; (End = Run.Err.find('\n', Start)) != std::string::npos;
       Start = End + 1) {
    const std::string Line = Run.Err.substr(Start, End + 1 - Start);
    if (Line.find(": removed ") != std::string::npos) Said += Line;
  }
  EXPECT_EQ(Said, Removed);
  for (const std::string Sub : {"one", "two"}) {
    EXPECT_EQ(testing::FolderNames(Folder / Sub),
              (std::vector<std::string>{"x.qnm", "y.qnm", "z.qnm"}));
    EXPECT_EQ(ReadBytes(Folder / Sub + "/z.qnm"), ReferenceEncryptedFile(CliTreeKey, "z"));
  }
}

// Names are taken as they are: CLI11 would read "[a,b]" as a list.
TEST(CliNames, TakesANameInBracketsAsOneFile) {
  TempFolder Folder;
  WriteBytes(Folder / "key", CliTreeKey);
  WriteBytes(Folder / "[a,b]", "brackets");
  const CliRun Run = RunCli({"encrypt", "--key-file", Folder / "key", "--", Folder / "[a,b]"});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(ReadBytes(Folder / "[a,b].qnm"), ReferenceEncryptedFile(CliTreeKey, "brackets"));
  const CliRun Relative = RunCli({"cat", "--key-file", Folder / "key", Folder / "[a,b].qnm"});
  EXPECT_EQ(Relative.Out, "brackets");
}

// Relative names that CLI11 would take apart or that once came out changed
// ("[x]" then "[x]" with a byte 1 after it, read as "[x]" twice):
// each is encrypted under exactly its own name, before "--" and among the
// options, and a key file with such a name is read.
TEST(CliNames, TakesEveryNameAsGivenAmongTheOptions) {
  TempFolder Folder;
  const std::vector<std::string> Names = {"[]", "[a,b]", "[,]",  "[x]", "[x]\x01", "[[x]]",
                                          "{}", "a,b",   "\x01", "[",   "]"};
  WriteBytes(Folder / "[key]", CliTreeKey);
  for (const std::string& Name : Names) WriteBytes(Folder / Name, "data of " + Name);
  struct CurrentFolder {
    std::filesystem::path Before = std::filesystem::current_path();
    explicit CurrentFolder(const std::string& Path) { std::filesystem::current_path(Path); }
    ~CurrentFolder() { std::filesystem::current_path(Before); }
  } InFolder(Folder.Path());
  std::vector<std::string> Arguments = {"encrypt",    Names[0], Names[1],
                                        "--key-file", "[key]",  Names[2]};
  Arguments.insert(Arguments.end(), Names.begin() + 3, Names.end());
  Arguments.insert(Arguments.end(), {"-q", "-j", "2"});
  const CliRun Run = RunCli(Arguments);
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  for (const std::string& Name : Names) {
    EXPECT_EQ(ReadBytes(Folder / (Name + ".qnm")),
              ReferenceEncryptedFile(CliTreeKey, "data of " + Name))
        << Name;
  }
  std::vector<std::string> Expected = {"[key]"};
  for (const std::string& Name : Names) Expected.push_back(Name + ".qnm");
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(testing::FolderNames(Folder.Path()), Expected);
}

// -q: nothing on success, the failures still.
TEST(CliQuiet, ShowsOnlyTheErrors) {
  TempFolder Folder;
  MakeTree(Folder);
  const CliRun Done = RunCli({"encrypt", "-q", "-r", "--key-file", Folder / "key", Folder / "t"});
  EXPECT_EQ(Done.ExitCode, 0);
  EXPECT_EQ(Done.Out, "");
  EXPECT_EQ(Done.Err, "");
  EXPECT_EQ(ReadBytes(Folder / "t/a.qnm"), ReferenceEncryptedFile(CliTreeKey, "alpha"));

  const CliRun Failed = RunCli({"decrypt", "--quiet", "--key-file", Folder / "key",
                                Folder / "t/a.qnm", Folder / "t/no.qnm"});
  EXPECT_EQ(Failed.ExitCode, 1);
  EXPECT_EQ(Failed.Out, "");
  EXPECT_EQ(Failed.Err, Folder / "t/no.qnm" + ": Incorrect or nonexistent filename!\n");
  EXPECT_EQ(ReadBytes(Folder / "t/a"), "alpha");
}

// -q -r: a folder that cannot be read is a failure with its message, not
// only the exit status. As nobody: for root no mode keeps a folder closed.
TEST(CliQuiet, SaysWhichFolderCouldNotBeRead) {
  TempFolder Folder;
  const uid_t Nobody = 65534;
  const bool Root = ::geteuid() == 0;
  const auto Give = [&](const std::string& Path) {
    if (Root) {
      ASSERT_EQ(::chown(Path.c_str(), Nobody, Nobody), 0) << Path;
    }
  };
  ASSERT_EQ(::chmod(Folder.Path().c_str(), 0755), 0);
  WriteBytes(Folder / "key", CliTreeKey);
  Give(Folder / "key");
  ASSERT_EQ(mkdir((Folder / "t").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((Folder / "t/closed").c_str(), 0755), 0);
  WriteBytes(Folder / "t/a", "alpha");
  WriteBytes(Folder / "t/closed/b", "beta");
  for (const char* Path : {"t", "t/a", "t/closed", "t/closed/b"}) Give(Folder / Path);
  ASSERT_EQ(::chmod((Folder / "t/closed").c_str(), 0), 0);

  for (const char* Quiet : {"-q", "--quiet"}) {
    const CliRun Run = testing::RunCliAsNobody(
        {"encrypt", Quiet, "-r", "--key-file", Folder / "key", Folder / "t"});
    EXPECT_EQ(Run.ExitCode, 1) << Quiet;
    EXPECT_EQ(Run.Out, "");
    EXPECT_EQ(Run.Err,
              Folder / "t/closed" + ": cannot read the folder: " + std::strerror(EACCES) + "\n");
    // The readable file was done.
    EXPECT_EQ(ReadBytes(Folder / "t/a.qnm"), ReferenceEncryptedFile(CliTreeKey, "alpha"));
    ASSERT_EQ(::rename((Folder / "t/a.qnm").c_str(), (Folder / "t/a").c_str()), 0);
    WriteBytes(Folder / "t/a", "alpha");
  }
  ASSERT_EQ(::chmod((Folder / "t/closed").c_str(), 0700), 0);
  EXPECT_EQ(ReadBytes(Folder / "t/closed/b"), "beta");
}

}  // namespace
}  // namespace quenmire
