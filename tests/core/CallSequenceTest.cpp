// The system calls each command makes, in order, compared with the sequence
// kept in call-sequences/: a change to how a file is read, written, named or
// removed shows as a change to that file. The commands run on the in-memory
// file system (the same on every machine), on each way the new file can get
// its name; the random parts of hidden names and the descriptor numbers are
// written as placeholders. QUENMIRE_RECORD_CALLS=1 writes the files anew
// from what the commands did (review the difference before committing it).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/FileCommandsWithCalls.h"
#include "core/StreamCommandsWithCalls.h"
#include "tests/power/MemoryFileSystem.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::MemoryFileSystem;
using testing::Refusals;

// Every path the commands see lies under this folder, which RecordedCalls creates in the in-memory
// file system along with its parent /home.
const std::string Folder = "/home/user";
const std::string Key = "sequence key";
// Used only by the Rekey cases, as the key the file is rewritten under.
const std::string NewKey = "another sequence key";
// The plain file is 3000 bytes, that is 2 × 1024 + 952, so it spans more than one piece of this
// size.
constexpr std::size_t PieceSize = 1024;

// The calls as text, one a line, with stable names for what changes from
// run to run.
class CallLog {
 public:
  // Lines arriving while the log is off are dropped, which keeps the setup calls made before Start
  // out of the sequence.
  void Add(std::string Line) {
    std::lock_guard Lock(Mutex_);
    if (On_) Lines_.push_back(std::move(Line));
  }
  // RecordedCalls calls Start just before the command runs and Stop just after it returns.
  void Start() { On_ = true; }
  void Stop() { On_ = false; }
  // Returns a copy, so a caller's lines do not change if more calls are logged later.
  std::vector<std::string> Lines() const { return Lines_; }

  // Descriptors are named in the order they were opened: fd1, fd2, ...
  std::string NewDescriptor(int Fd) {
    std::lock_guard Lock(Mutex_);
    // Opened_ is never decreased, so a number the kernel reuses after a close gets a new label:
    // open 5, close it, open 5 again gives fd1, then fd2.
    return Descriptors_[Fd] = "fd" + std::to_string(++Opened_);
  }
  void Name(int Fd, std::string Label) {
    std::lock_guard Lock(Mutex_);
    // Labels given here, such as "in" and "out", do not count in Opened_, so the descriptors the
    // test opens leave fd1 for the command's first open.
    Descriptors_[Fd] = std::move(Label);
  }
  std::string Descriptor(int Fd) {
    // AT_FDCWD is a fixed value, not a descriptor, so it is answered without the map or the lock.
    if (Fd == AT_FDCWD) return "cwd";
    std::lock_guard Lock(Mutex_);
    const auto Found = Descriptors_.find(Fd);
    // A descriptor that was neither opened through a logged call nor named by the test is shown as
    // "unknown fd" instead of its number.
    return Found != Descriptors_.end() ? Found->second : "unknown fd";
  }
  void Closed(int Fd) {
    std::lock_guard Lock(Mutex_);
    // Erasing the label makes a reused number show as unknown until NewDescriptor labels it again.
    Descriptors_.erase(Fd);
  }

  // A name with its random parts replaced, each distinct value by a label of
  // its own in the order seen: the 16 digits of a hidden name ("<digits-A>";
  // the names made for one file share them), the 8 random digits of a
  // temporary name ("<random-1>"), the descriptor in a /proc/self/fd/ path
  // (its name).
  std::string Stable(const std::string& Name) {
    // The number in such a path is replaced by the descriptor's label, so "/proc/self/fd/7" might
    // be written as "/proc/self/fd/fd2".
    static const std::regex Proc("^/proc/self/fd/([0-9]+)$");
    std::smatch Match;
    if (std::regex_match(Name, Match, Proc)) {
      return "/proc/self/fd/" + Descriptor(std::stoi(Match[1]));
    }
    // Group 1 is everything before ".quenmire-", group 2 the 16 hex digits, group 3 an optional
    // '-' with 8 hex digits, and group 4 the rest of the name.
    static const std::regex Hidden("^(.*)\\.quenmire-([0-9a-f]{16})(-[0-9a-f]{8})?(.*)$");
    // Names without that pattern, such as "/home/user/plain.qnm", pass through unchanged.
    if (!std::regex_match(Name, Match, Hidden)) return Name;
    std::lock_guard Lock(Mutex_);
    auto [Digits, New] = Digits_.try_emplace(Match[2], "");
    // The letter comes from the map's size after the insert: the first distinct digits get size 1
    // and "A", the second get "B", and digits seen again keep their first letter.
    if (New) Digits->second = "<digits-" + std::string(1, char('A' + Digits_.size() - 1)) + ">";
    std::string Random;
    if (Match[3].matched) {
      auto [Label, NewRandom] = Random_.try_emplace(Match[3], "");
      // Group 3 includes its leading '-', so the label carries it too: the first distinct random
      // part becomes "-<random-1>", the next "-<random-2>".
      if (NewRandom) Label->second = "-<random-" + std::to_string(Random_.size()) + ">";
      Random = Label->second;
    }
    // Example: ".../.quenmire-" + 16 digits + "-" + 8 digits + ".tmp", met first, becomes
    // ".../.quenmire-<digits-A>-<random-1>.tmp".
    return Match[1].str() + ".quenmire-" + Digits->second + Random + Match[4].str();
  }

 private:
  // Guards the lines, the descriptor labels, the counter and both label maps; Start and Stop do
  // not take it.
  std::mutex Mutex_;
  bool On_ = false;
  std::vector<std::string> Lines_;
  std::map<int, std::string> Descriptors_;
  int Opened_ = 0;
  // Both label maps last for the whole command, so the same digits in different calls map to the
  // same label, which is what ties related names together in the sequence.
  std::map<std::string, std::string> Digits_;
  std::map<std::string, std::string> Random_;
};

// Nothing inside the text is escaped, so a quote in a name appears as it is.
std::string Quote(const char* Text) {
  return '"' + std::string(Text) + '"';
}

// Reads errno, so it must run while errno still holds the value the logged call left; the wrappers
// restore that value before calling it. A failure is written as "-1" plus the error's name, for
// example "-1 ENOENT", or "-1 ?" if the name is unknown.
std::string Outcome(long Result) {
  if (Result >= 0) return std::to_string(Result);
  const char* Name = strerrorname_np(errno);
  return "-1 " + std::string(Name != nullptr ? Name : "?");
}

// The flags as their names, and anything left over in hex.
std::string FlagNames(int Flags, const std::vector<std::pair<int, const char*>>& Known,
                      const char* None) {
  std::string Text;
  for (const auto& [Flag, Name] : Known) {
    // Zero-valued flags are skipped, because they would match any value. Each matched flag is
    // cleared, so a flag listed earlier claims its bits first.
    if (Flag != 0 && (Flags & Flag) == Flag) {
      Text += (Text.empty() ? "" : "|") + std::string(Name);
      Flags &= ~Flag;
    }
  }
  // Any bits matched by no name are appended in hex, so an unexpected flag still changes the line
  // instead of vanishing.
  if (Flags != 0) {
    std::ostringstream Hex;
    Hex << std::hex << "0x" << Flags;
    Text += (Text.empty() ? "" : "|") + Hex.str();
  }
  // Example: 0 gives the None text, here always "0".
  return Text.empty() ? None : Text;
}

// The flags of openat(2) after the access mode, and of fcntl(F_SETFL).
std::string StatusFlags(int Flags) {
  // On Linux O_TMPFILE includes the O_DIRECTORY bits, so listing it first makes an unnamed-file
  // open read "O_TMPFILE" rather than also showing O_DIRECTORY.
  return FlagNames(Flags,
                   {{O_TMPFILE, "O_TMPFILE"},
                    {O_DIRECTORY, "O_DIRECTORY"},
                    {O_PATH, "O_PATH"},
                    {O_CREAT, "O_CREAT"},
                    {O_EXCL, "O_EXCL"},
                    {O_TRUNC, "O_TRUNC"},
                    {O_APPEND, "O_APPEND"},
                    {O_NOFOLLOW, "O_NOFOLLOW"},
                    {O_NOCTTY, "O_NOCTTY"},
                    {O_NONBLOCK, "O_NONBLOCK"},
                    {O_CLOEXEC, "O_CLOEXEC"}},
                   "0");
}

std::string OpenFlags(int Flags) {
  // The access mode is compared as a value, because O_RDONLY is 0 and could never be found as a
  // set bit.
  const int Access = Flags & O_ACCMODE;
  std::string Text = Access == O_RDONLY ? "O_RDONLY" : Access == O_WRONLY ? "O_WRONLY" : "O_RDWR";
  const std::string Rest = StatusFlags(Flags & ~O_ACCMODE);
  // Example: O_WRONLY|O_CLOEXEC|O_CREAT gives "O_WRONLY|O_CREAT|O_CLOEXEC", in the order of the
  // list, and O_RDONLY alone gives "O_RDONLY".
  return Rest == "0" ? Text : Text + "|" + Rest;
}

std::string AtFlags(int Flags) {
  return FlagNames(Flags,
                   {{AT_SYMLINK_NOFOLLOW, "AT_SYMLINK_NOFOLLOW"},
                    {AT_SYMLINK_FOLLOW, "AT_SYMLINK_FOLLOW"},
                    {AT_EMPTY_PATH, "AT_EMPTY_PATH"},
                    {AT_STATX_FORCE_SYNC, "AT_STATX_FORCE_SYNC"}},
                   "0");
}

std::string Octal(unsigned Value) {
  // Zero is written as "0" rather than "00".
  if (Value == 0) return "0";
  std::ostringstream Text;
  // Example: 0640 is written as "0640".
  Text << '0' << std::oct << Value;
  return Text.str();
}

std::string Time(const timespec& Time) {
  if (Time.tv_nsec == UTIME_OMIT) return "UTIME_OMIT";
  if (Time.tv_nsec == UTIME_NOW) return "UTIME_NOW";
  // The nanoseconds are not zero-padded: the plain file's time {1'600'000'000, 123'456'789} is
  // written "1600000000.123456789".
  return std::to_string(Time.tv_sec) + "." + std::to_string(Time.tv_nsec);
}

// Calls that do what Real does and write each call to Log first.
FileSystemCalls Recorded(const FileSystemCalls& Real, std::shared_ptr<CallLog> Log) {
  FileSystemCalls Calls;
  // Both lambdas hold their own copy of the shared pointer, so the log lives as long as any copy
  // of the wrapped calls.
  auto Fd = [Log](int Number) { return Log->Descriptor(Number); };
  auto Name = [Log](const char* Text) { return Quote(Log->Stable(Text).c_str()); };
  Calls.OpenAt = [=](int Dir, const char* Path, int Flags, mode_t Mode) {
    // The real call runs before any text is built. errno is saved at once, because building the
    // line allocates and could change it, and restored before returning so the command sees the
    // call's own error.
    const int Result = Real.OpenAt(Dir, Path, Flags, Mode);
    const int Error = errno;
    std::string Line = "openat(" + Fd(Dir) + ", " + Name(Path) + ", " + OpenFlags(Flags) + ", " +
                       Octal(Mode) + ") = ";
    // On failure, errno is set back before Outcome reads it, since Fd, Name and OpenFlags ran in
    // between. On success, the new descriptor takes the next label.
    Line += Result >= 0 ? Log->NewDescriptor(Result) : (errno = Error, Outcome(-1));
    Log->Add(Line);
    errno = Error;
    return Result;
  };
  Calls.Read = [=](int File, void* Buffer, size_t Count) {
    const ssize_t Result = Real.Read(File, Buffer, Count);
    const int Error = errno;
    // Only the requested count and the result are logged, never the bytes, so the sequence depends
    // on sizes, not on the random file's contents.
    Log->Add("read(" + Fd(File) + ", " + std::to_string(Count) + ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.Write = [=](int File, const void* Buffer, size_t Count) {
    const ssize_t Result = Real.Write(File, Buffer, Count);
    const int Error = errno;
    Log->Add("write(" + Fd(File) + ", " + std::to_string(Count) + ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.FStat = [=](int File, struct stat* Status) {
    const int Result = Real.FStat(File, Status);
    const int Error = errno;
    Log->Add("fstat(" + Fd(File) + ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.FStatAt = [=](int Dir, const char* Path, struct stat* Status, int Flags) {
    const int Result = Real.FStatAt(Dir, Path, Status, Flags);
    const int Error = errno;
    Log->Add("fstatat(" + Fd(Dir) + ", " + Name(Path) + ", " + AtFlags(Flags) +
             ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.FStatVfs = [=](int File, struct statvfs* Status) {
    const int Result = Real.FStatVfs(File, Status);
    const int Error = errno;
    Log->Add("fstatvfs(" + Fd(File) + ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.FChmod = [=](int File, mode_t Mode) {
    const int Result = Real.FChmod(File, Mode);
    const int Error = errno;
    Log->Add("fchmod(" + Fd(File) + ", " + Octal(Mode) + ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.SetStatusFlags = [=](int File, int Flags) {
    const int Result = Real.SetStatusFlags(File, Flags);
    const int Error = errno;
    Log->Add("fcntl(" + Fd(File) + ", F_SETFL, " + StatusFlags(Flags) + ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.FTruncate = [=](int File, off_t Length) {
    const int Result = Real.FTruncate(File, Length);
    const int Error = errno;
    Log->Add("ftruncate(" + Fd(File) + ", " + std::to_string(Length) + ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.FGetXattr = [=](int File, const char* Attribute, void* Value, size_t Size) {
    const ssize_t Result = Real.FGetXattr(File, Attribute, Value, Size);
    const int Error = errno;
    std::string Line = "fgetxattr(" + Fd(File) + ", " + Quote(Attribute) + ", " +
                       std::to_string(Size) + ") = " + Outcome(Result);
    // The value is appended only when the call returned bytes into a real buffer; a size query
    // with no buffer logs just the size.
    if (Result > 0 && Value != nullptr) {
      Line +=
          " " + Quote(std::string(static_cast<const char*>(Value), static_cast<std::size_t>(Result))
                          .c_str());
    }
    Log->Add(Line);
    errno = Error;
    return Result;
  };
  Calls.FSetXattr = [=](int File, const char* Attribute, const void* Value, size_t Size,
                        int Flags) {
    const int Result = Real.FSetXattr(File, Attribute, Value, Size, Flags);
    const int Error = errno;
    Log->Add("fsetxattr(" + Fd(File) + ", " + Quote(Attribute) + ", " +
             Quote(std::string(static_cast<const char*>(Value), Size).c_str()) + ", " +
             std::to_string(Flags) + ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.FChown = [=](int File, uid_t Owner, gid_t Group) {
    const int Result = Real.FChown(File, Owner, Group);
    const int Error = errno;
    Log->Add("fchown(" + Fd(File) + ", " + std::to_string(Owner) + ", " + std::to_string(Group) +
             ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.AclGetFd = [=](int File) {
    const acl_t Result = Real.AclGetFd(File);
    const int Error = errno;
    // Success is written as "acl", since the returned handle has no stable printable value.
    Log->Add("acl_get_fd(" + Fd(File) + ") = " + (Result != nullptr ? "acl" : Outcome(-1)));
    errno = Error;
    return Result;
  };
  Calls.AclSetFd = [=](int File, acl_t Acl) {
    const int Result = Real.AclSetFd(File, Acl);
    const int Error = errno;
    Log->Add("acl_set_fd(" + Fd(File) + ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.GetInodeFlags = [=](int File, int& Flags) {
    const int Result = Real.GetInodeFlags(File, Flags);
    const int Error = errno;
    // Only the result is logged, not the flags read.
    Log->Add("ioctl(" + Fd(File) + ", FS_IOC_GETFLAGS) = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.FUtimens = [=](int File, const timespec* Times) {
    const int Result = Real.FUtimens(File, Times);
    const int Error = errno;
    // Reads both entries of Times, so it needs a two-entry array, not null.
    Log->Add("futimens(" + Fd(File) + ", " + Time(Times[0]) + ", " + Time(Times[1]) +
             ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.FSync = [=](int File) {
    const int Result = Real.FSync(File);
    const int Error = errno;
    Log->Add("fsync(" + Fd(File) + ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.Close = [=](int File) {
    // The label is taken before the real close because a successful close erases it. After a
    // failed close the descriptor is still open, so its label is kept.
    const std::string Label = Fd(File);
    const int Result = Real.Close(File);
    const int Error = errno;
    Log->Add("close(" + Label + ") = " + Outcome(Result));
    if (Result == 0) Log->Closed(File);
    errno = Error;
    return Result;
  };
  Calls.RenameNoReplace = [=](int Dir, const char* From, const char* To) {
    const int Result = Real.RenameNoReplace(Dir, From, To);
    const int Error = errno;
    // Logged as renameat2 with RENAME_NOREPLACE so it stands apart from a plain renameat in the
    // sequence.
    Log->Add("renameat2(" + Fd(Dir) + ", " + Name(From) + ", " + Name(To) +
             ", RENAME_NOREPLACE) = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.Rename = [=](int Dir, const char* From, const char* To) {
    const int Result = Real.Rename(Dir, From, To);
    const int Error = errno;
    Log->Add("renameat(" + Fd(Dir) + ", " + Name(From) + ", " + Name(To) +
             ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.LinkAt = [=](int FromDir, const char* From, int ToDir, const char* To, int Flags) {
    const int Result = Real.LinkAt(FromDir, From, ToDir, To, Flags);
    const int Error = errno;
    Log->Add("linkat(" + Fd(FromDir) + ", " + Name(From) + ", " + Fd(ToDir) + ", " + Name(To) +
             ", " + AtFlags(Flags) + ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.UnlinkAt = [=](int Dir, const char* Path) {
    const int Result = Real.UnlinkAt(Dir, Path);
    const int Error = errno;
    Log->Add("unlinkat(" + Fd(Dir) + ", " + Name(Path) + ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.Flock = [=](int File, int Operation) {
    const int Result = Real.Flock(File, Operation);
    const int Error = errno;
    Log->Add("flock(" + Fd(File) + ", " +
             FlagNames(Operation,
                       {{LOCK_SH, "LOCK_SH"},
                        {LOCK_EX, "LOCK_EX"},
                        {LOCK_UN, "LOCK_UN"},
                        {LOCK_NB, "LOCK_NB"}},
                       "0") +
             ") = " + Outcome(Result));
    errno = Error;
    return Result;
  };
  Calls.ListNames = [=](int Dir, std::vector<std::string>& Names) {
    const int Result = Real.ListNames(Dir, Names);
    // Only the result is logged, as a plain number; the names listed are not written. Unlike the
    // other wrappers, this one leaves errno as the real call left it.
    Log->Add("getdents(" + Fd(Dir) + ") = " + std::to_string(Result));
    return Result;
  };
  return Calls;
}

// Refuse lists the features the in-memory file system turns down, which pushes the commands onto a
// later naming path.
struct NamingPath {
  const char* Name;
  Refusals Refuse;
};

// The four ways the new file gets its name, in the order the commands try
// them.
const NamingPath NamingPaths[] = {
    {"UnnamedFile", {}},
    {"RenameNoReplace", {.UnnamedFiles = true}},
    {"HardLink", {.UnnamedFiles = true, .RenameNoReplace = true}},
    {"Reservation", {.UnnamedFiles = true, .RenameNoReplace = true, .HardLinks = true}},
};

// The first three work on a file by name; Cat and the two stream commands write to a descriptor
// the test opens.
enum class Command { Encrypt, Decrypt, Rekey, Cat, EncryptStream, DecryptStream };

struct Case {
  std::string Name;
  Command Run;
  Refusals Refuse;
};

// Lets GoogleTest print a case by its name in failure messages.
void PrintTo(const Case& Each, std::ostream* Out) {
  *Out << Each.Name;
}

// Four naming paths times three file commands make 12 cases; Cat and the two stream cases are
// added once each, with no refusals, for 15 in all.
std::vector<Case> Cases() {
  std::vector<Case> All;
  for (const NamingPath& Path : NamingPaths) {
    All.push_back({std::string("Encrypt") + Path.Name, Command::Encrypt, Path.Refuse});
    All.push_back({std::string("Decrypt") + Path.Name, Command::Decrypt, Path.Refuse});
    All.push_back({std::string("Rekey") + Path.Name, Command::Rekey, Path.Refuse});
  }
  All.push_back({"Cat", Command::Cat, {}});
  All.push_back({"EncryptStream", Command::EncryptStream, {}});
  All.push_back({"DecryptStream", Command::DecryptStream, {}});
  return All;
}

// Example: case "EncryptHardLink" reads "<QUENMIRE_CALL_SEQUENCES>/EncryptHardLink.txt".
std::string ExpectedPath(const std::string& Name) {
  return std::string(QUENMIRE_CALL_SEQUENCES) + "/" + Name + ".txt";
}

// A missing file gives an empty list, which the test reports together with how to record one.
std::vector<std::string> ReadLines(const std::string& Path) {
  std::ifstream In(Path);
  std::vector<std::string> Lines;
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  return Lines;
}

// Runs the command of Each, recording only its own calls (the file it works
// on is made first, unrecorded).
std::vector<std::string> RecordedCalls(const Case& Each) {
  // The file system is built with the case's refusals, so the command is pushed onto that case's
  // naming path.
  MemoryFileSystem Disk(Each.Refuse);
  Disk.AddFolder("/home");
  Disk.AddFolder(Folder);
  const std::string Plain = testing::RandomBytes(3000, 61);
  // The mode and time are fixed here, so the metadata calls made when copying them log the same
  // values every run.
  Disk.AddFile(Folder + "/plain", Plain, 0640, {1'600'000'000, 123'456'789});
  const FileSystemCalls Real = Disk.Calls();
  auto Log = std::make_shared<CallLog>();
  const FileSystemCalls Calls = Recorded(Real, Log);
  CommandHooks Hooks;
  // One worker keeps the calls in a single order, which a line-by-line comparison needs.
  Hooks.Workers = 1;

  if (Each.Run != Command::Encrypt && Each.Run != Command::EncryptStream) {
    // The encrypted file is made through Real, bypassing the wrapper, while the log is still off,
    // so none of these calls appear in the sequence.
    const CommandResult Made = EncryptFileWith(Folder + "/plain", Key, Hooks, Real, PieceSize);
    EXPECT_TRUE(Made.Succeeded()) << Made.Message;
  }
  // The stream commands read and write descriptors their caller opened.
  int In = -1, Out = -1;
  if (Each.Run == Command::EncryptStream || Each.Run == Command::DecryptStream) {
    const char* Input = Each.Run == Command::EncryptStream ? "plain" : "plain.qnm";
    In = Real.OpenAt(AT_FDCWD, (Folder + "/" + Input).c_str(), O_RDONLY | O_CLOEXEC, 0);
    // Naming the descriptor "in" keeps the test's own open from taking fd1 and marks where the
    // command reads from.
    Log->Name(In, "in");
  }
  if (Each.Run == Command::Cat || Each.Run == Command::EncryptStream ||
      Each.Run == Command::DecryptStream) {
    // Created here, outside the log, so the command's sequence begins with its own calls.
    Out = Real.OpenAt(AT_FDCWD, (Folder + "/out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    Log->Name(Out, "out");
  }

  // Logging runs only between Start and Stop, so the sequence holds exactly the command's calls.
  Log->Start();
  CommandResult Result;
  switch (Each.Run) {
    case Command::Encrypt:
      Result = EncryptFileWith(Folder + "/plain", Key, Hooks, Calls, PieceSize);
      break;
    case Command::Decrypt:
      Result = DecryptFileWith(Folder + "/plain.qnm", Key, Hooks, Calls, PieceSize);
      break;
    case Command::Rekey:
      Result = RekeyFileWith(Folder + "/plain.qnm", Key, NewKey, Hooks, Calls, PieceSize);
      break;
    case Command::Cat: Result = CatFileWith(Folder + "/plain.qnm", Key, Out, Hooks, Calls); break;
    case Command::EncryptStream: Result = EncryptStreamWith(In, Out, Key, Hooks, Calls); break;
    case Command::DecryptStream: Result = DecryptStreamWith(In, Out, Key, Hooks, Calls); break;
  }
  Log->Stop();
  EXPECT_TRUE(Result.Succeeded()) << Result.Message;
  return Log->Lines();
}

class CallSequence : public ::testing::TestWithParam<Case> {};

TEST_P(CallSequence, IsTheRecordedOne) {
  const Case& Each = GetParam();
  const std::vector<std::string> Seen = RecordedCalls(Each);
  // An empty sequence would mean the wrapper saw nothing, and an empty recording cannot be checked
  // either.
  ASSERT_FALSE(Seen.empty());
  const std::string Path = ExpectedPath(Each.Name);
  // With QUENMIRE_RECORD_CALLS set to exactly "1", the made sequence replaces the file and the
  // comparison is skipped.
  if (const char* Record = std::getenv("QUENMIRE_RECORD_CALLS");
      Record != nullptr && std::string(Record) == "1") {
    std::ofstream Out(Path, std::ios::trunc);
    for (const std::string& Line : Seen) Out << Line << '\n';
    ASSERT_TRUE(Out.good()) << "cannot write " << Path;
    GTEST_SKIP() << "recorded " << Path;
  }
  const std::vector<std::string> Expected = ReadLines(Path);
  ASSERT_FALSE(Expected.empty()) << "no recorded sequence in " << Path
                                 << " (QUENMIRE_RECORD_CALLS=1 records it)";
  std::size_t Same = 0;
  while (Same < Seen.size() && Same < Expected.size() && Seen[Same] == Expected[Same]) ++Same;
  EXPECT_TRUE(Same == Seen.size() && Same == Expected.size())
      << Path << ": the calls differ from line " << Same + 1
      << "\n  recorded: " << (Same < Expected.size() ? Expected[Same] : "(end)")
      << "\n  made:     " << (Same < Seen.size() ? Seen[Same] : "(end)") << "\n(" << Expected.size()
      << " calls recorded, " << Seen.size() << " made)";
}

// Each case's Name becomes the test's name suffix, for example
// Commands/CallSequence.IsTheRecordedOne/EncryptUnnamedFile.
INSTANTIATE_TEST_SUITE_P(Commands, CallSequence, ::testing::ValuesIn(Cases()),
                         [](const auto& Info) { return Info.param.Name; });

}  // namespace
}  // namespace quenmire
