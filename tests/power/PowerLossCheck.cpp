#include "tests/power/PowerLossCheck.h"

#include <map>
#include <optional>
#include <set>

#include "core/FileCommandsWithCalls.h"
#include "core/replace/AsideName.h"
#include "tests/power/CrashStates.h"
#include "tests/support/NettleReference.h"
#include "tests/support/TempFolder.h"

namespace quenmire::testing {

namespace {

const std::string FolderPath = "/home/user";
const std::string PlainName = "data.bin";
const std::string EncryptedName = "data.bin.qnm";
const std::string Key = "power loss key";
// Of another length, so that a rekey moves the contents within the blocks.
const std::string NewKey = "the new key";
const std::string LengthAttribute = "user.quenmire.plain-length";
constexpr mode_t OriginalMode = 0640;
constexpr timespec OriginalTime{1'600'000'000, 123'456'789};
constexpr std::size_t FailuresKept = 6;

// What the command starts from and what it must make.
struct Expected {
  std::string OriginalName, TargetName;
  std::string Original, Result;
  std::map<std::string, std::string> OriginalAttributes;
  // The length attribute the result may carry (or not); empty: none allowed.
  std::string ResultLength;
};

Expected ExpectedFor(const PowerLossCase& Case, const std::string& Plain) {
  const std::string Encrypted = ReferenceEncryptedFile(Key, Plain);
  const std::string Length = std::to_string(Plain.size());
  if (Case.Command == PowerLossCommand::Encrypt) {
    return {PlainName, EncryptedName, Plain, Encrypted, {}, Length};
  }
  if (Case.Command == PowerLossCommand::Rekey) {
    return {EncryptedName, EncryptedName, Encrypted, ReferenceEncryptedFile(NewKey, Plain),
            {{LengthAttribute, Length}}, Length};
  }
  return {EncryptedName, PlainName, Encrypted, Plain, {{LengthAttribute, Length}}, ""};
}

const Inode* FolderIn(const Inodes& Disk) {
  const auto Entry = Disk.at(RootInode).Entries.find("home");
  if (Entry == Disk.at(RootInode).Entries.end()) return nullptr;
  const auto User = Disk.at(Entry->second).Entries.find("user");
  return User == Disk.at(Entry->second).Entries.end() ? nullptr : &Disk.at(User->second);
}

const Inode* FileIn(const Inodes& Disk, const std::string& Name) {
  const Inode* Folder = FolderIn(Disk);
  if (Folder == nullptr) return nullptr;
  const auto Entry = Folder->Entries.find(Name);
  return Entry == Folder->Entries.end() ? nullptr : &Disk.at(Entry->second);
}

bool SameTime(const timespec& First, const timespec& Second) {
  return First.tv_sec == Second.tv_sec && First.tv_nsec == Second.tv_nsec;
}

std::string Describe(const Inode& File) {
  std::string Text = std::to_string(File.Data.size()) + " bytes, mode " +
                     std::to_string(File.Mode) + ", " + std::to_string(File.Attributes.size()) +
                     " attribute(s)";
  return Text;
}

bool IsTemporary(const std::string& Name) {
  return Name.starts_with(".quenmire-") && Name.ends_with(".tmp");
}

bool IsOriginal(const Inode& File, const Expected& Want) {
  return File.Data == Want.Original && File.Attributes == Want.OriginalAttributes &&
         File.Mode == OriginalMode;
}

// The complete result, with the right length attribute or none.
bool IsResult(const Inode& File, const Expected& Want) {
  const bool LengthRight = File.Attributes.empty() ||
                           (!Want.ResultLength.empty() && File.Attributes.size() == 1 &&
                            File.Attributes.begin()->first == LengthAttribute &&
                            File.Attributes.begin()->second == Want.ResultLength);
  return File.Data == Want.Result && LengthRight && File.Mode == OriginalMode &&
         SameTime(File.Modified, OriginalTime);
}

bool OneName(const Expected& Want) {
  return Want.OriginalName == Want.TargetName;
}

// What is wrong with the disk after a crash: empty when nothing.
std::string Fault(const Inodes& Disk, const Expected& Want, bool Reservation, bool& Reserved,
                  std::size_t& Hidden) {
  const Inode* Folder = FolderIn(Disk);
  if (Folder == nullptr) return "the folder is gone";
  const Inode* Original = FileIn(Disk, Want.OriginalName);
  const Inode* Result = FileIn(Disk, Want.TargetName);
  if (OneName(Want)) {
    if (Original == nullptr) return "the name is gone";
    if (!IsOriginal(*Original, Want) && !IsResult(*Original, Want)) {
      return Want.OriginalName + " is neither the original nor the complete result: " +
             Describe(*Original);
    }
    Original = Result = nullptr;  // checked: only the hidden names are left to count
  }
  if (!OneName(Want) && Original == nullptr && Result == nullptr) return "neither name is there";
  if (Original != nullptr && !IsOriginal(*Original, Want)) {
    return Want.OriginalName + " is not the original: " + Describe(*Original);
  }
  // The empty file that reserves the name, with the original still there.
  Reserved = Reservation && Result != nullptr && Original != nullptr && Result->Data.empty() &&
             Result->Attributes.empty();
  if (Result != nullptr && !Reserved && !IsResult(*Result, Want)) {
    return Want.TargetName + " is not the complete result: " + Describe(*Result);
  }
  Hidden = 0;
  for (const auto& [Name, Number] : Folder->Entries) {
    // Nothing removes such a file after a crash, and the user never sees it.
    if (IsFuseHiddenName(Name)) {
      return "the file system hid a file the command held open, as " + Name + ": " +
             Describe(Disk.at(Number)) +
             (Disk.at(Number).Data == Want.Original ? ", the original" : "") +
             (Disk.at(Number).Data == Want.Result ? ", the complete result" : "");
    }
    if (Name == Want.OriginalName || Name == Want.TargetName) continue;
    if (!Name.starts_with('.')) return "a name that is no hidden temporary: " + Name;
    ++Hidden;
  }
  return "";
}

// The folder's names and files, to tell one disk from another.
// UsersOnly: without the commands' hidden names.
std::string Fingerprint(const Inodes& Disk, bool UsersOnly = false) {
  std::string Text;
  const Inode* Folder = FolderIn(Disk);
  if (Folder == nullptr) return Text;
  for (const auto& [Name, Number] : Folder->Entries) {
    if (UsersOnly && Name.starts_with(".quenmire-")) continue;
    const Inode& File = Disk.at(Number);
    Text += Name + '\0' + std::to_string(Number) + '\0' + File.Data + '\0' +
            std::to_string(File.Mode) + '\0';
    for (const auto& [Attribute, Value] : File.Attributes) Text += Attribute + '=' + Value + '\0';
  }
  return Text;
}

std::string PathOf(const std::string& Name) {
  return FolderPath + "/" + Name;
}

CommandResult Run(PowerLossCommand Command, const std::string& Name, const FileSystemCalls& Calls,
                  std::size_t ChunkSize) {
  CommandHooks Hooks;
  Hooks.Workers = 1;
  switch (Command) {
    case PowerLossCommand::Encrypt:
      return EncryptFileWith(PathOf(Name), Key, Hooks, Calls, ChunkSize);
    case PowerLossCommand::Decrypt:
      return DecryptFileWith(PathOf(Name), Key, Hooks, Calls, ChunkSize);
    case PowerLossCommand::Rekey:
      return RekeyFileWith(PathOf(Name), Key, NewKey, Hooks, Calls, ChunkSize);
  }
  return {};
}

// Counts the hidden names a next command left in the folder.
void CountLeftovers(const Inodes& After, bool Refused, PowerLossReport& Report) {
  const Inode* Folder = FolderIn(After);
  if (Folder == nullptr) return;
  for (const auto& [Name, Number] : Folder->Entries) {
    if (IsTemporary(Name)) {
      ++(Refused ? Report.LeftTemporariesWhenRefused : Report.LeftTemporaries);
    } else if (Name.starts_with('.')) {
      ++Report.LeftOthers;
    }
  }
}

// After a crashed rekey the name holds the file under the old key (the rekey
// runs again and must give the result) or under the new one (a decryption
// with the new key must give the contents back).
std::string NextRekeyFault(const Inodes& Disk, const PowerLossCase& Case, const Expected& Want,
                           const std::string& Plain, PowerLossReport& Report) {
  MemoryFileSystem Recovered(Disk, Case.Refuse);
  const FileSystemCalls Calls = Recovered.Calls();
  const Inode* Before = FileIn(Disk, Want.OriginalName);
  const bool OldKey = IsOriginal(*Before, Want);
  CommandHooks Hooks;
  Hooks.Workers = 1;
  const CommandResult Next =
      OldKey ? Run(PowerLossCommand::Rekey, Want.OriginalName, Calls, Case.ChunkSize)
             : DecryptFileWith(PathOf(Want.OriginalName), NewKey, Hooks, Calls, Case.ChunkSize);
  const Inodes& After = Recovered.Live();
  CountLeftovers(After, false, Report);
  if (!Next.Succeeded()) return "the next command failed: " + Next.Message;
  if (OldKey) {
    const Inode* Rekeyed = FileIn(After, Want.OriginalName);
    if (Rekeyed == nullptr || Rekeyed->Data != Want.Result) {
      return "after the rekey ran again the file is not under the new key";
    }
    return "";
  }
  const Inode* PlainFile = FileIn(After, PlainName);
  const std::string WantedPlain =
      Before->Attributes.empty() ? Plain + ZeroPadding(NewKey.size(), Plain.size()) : Plain;
  if (FileIn(After, EncryptedName) != nullptr || PlainFile == nullptr ||
      PlainFile->Data != WantedPlain) {
    return "decrypted with the new key, the plain file is not there whole";
  }
  return "";
}

// Runs the next command on a disk as a crash left it; empty when it lost
// nothing. Where the original is there the same command runs again; where
// only the result is, the opposite command must give the original back.
std::string NextCommandFault(const Inodes& Disk, const PowerLossCase& Case, const Expected& Want,
                             const std::string& Plain, PowerLossReport& Report) {
  if (Case.Command == PowerLossCommand::Rekey) return NextRekeyFault(Disk, Case, Want, Plain, Report);
  MemoryFileSystem Recovered(Disk, Case.Refuse);
  const FileSystemCalls Calls = Recovered.Calls();
  const bool Encrypting = Case.Command == PowerLossCommand::Encrypt;
  const Inode* Original = FileIn(Disk, Want.OriginalName);
  const Inode* Result = FileIn(Disk, Want.TargetName);
  const CommandResult Next =
      Original != nullptr ? Run(Case.Command, Want.OriginalName, Calls, Case.ChunkSize)
                          : Run(Encrypting ? PowerLossCommand::Decrypt : PowerLossCommand::Encrypt,
                                Want.TargetName, Calls, Case.ChunkSize);
  const Inodes& After = Recovered.Live();
  const Inode* PlainFile = FileIn(After, PlainName);
  const Inode* Encrypted = FileIn(After, EncryptedName);
  // The original moved aside by the crashed command, not yet removed: the
  // next command puts it back beside the result, and is then refused.
  const Inode* Aside = FileIn(Disk, AsideNameFor(Want.OriginalName));
  std::string Problem;
  if (Original == nullptr && Aside != nullptr && Result != nullptr) {
    const Inode* Back = FileIn(After, Want.OriginalName);
    if (Back == nullptr || Back->Data != Want.Original) {
      Problem = "the original moved aside was not put back whole under its name";
    } else if (Next.Status != CommandStatus::TargetExists) {
      Problem = "the next command, with the original put back beside the result: not refused";
    }
  } else if (Original != nullptr && Result != nullptr) {
    if (Next.Status != CommandStatus::TargetExists) {
      Problem = "the command again, with both names there: not refused";
    } else if (Fingerprint(After, true) != Fingerprint(Disk, true)) {
      Problem = "the command again, with both names there, changed the folder";
    } else {
      // It may only take away what killed commands left (a second name of
      // the result among them), never add a hidden file.
      for (const auto& [Name, Number] : FolderIn(After)->Entries) {
        if (Name.starts_with(".quenmire-") && !FolderIn(Disk)->Entries.contains(Name)) {
          Problem = "the command again, with both names there, left a new hidden file " + Name;
        }
      }
    }
  } else if (!Next.Succeeded()) {
    Problem = "the next command failed: " + Next.Message;
  } else if (Encrypting == (Original != nullptr)) {
    // Encrypted now: the encrypted form of the plain contents.
    if (PlainFile != nullptr || Encrypted == nullptr ||
        Encrypted->Data != ReferenceEncryptedFile(Key, Plain)) {
      Problem = "after the next command the encrypted file is not there whole";
    }
  } else {
    // Decrypted now: the plain contents, padded only where the length was lost.
    const bool Padded = Encrypting && Result->Attributes.empty();
    const std::string WantedPlain = Padded ? Plain + ZeroPadding(Key.size(), Plain.size()) : Plain;
    if (Encrypted != nullptr || PlainFile == nullptr || PlainFile->Data != WantedPlain) {
      Problem = "after the next command the plain file is not there whole";
    }
  }
  CountLeftovers(After, Next.Status == CommandStatus::TargetExists, Report);
  return Problem;
}

}  // namespace

PowerLossReport CheckPowerLoss(const PowerLossCase& Case, std::size_t Limit,
                               std::mt19937_64& Random) {
  PowerLossReport Report;
  const std::string Plain = RandomBytes(Case.PlainSize, static_cast<unsigned>(Case.PlainSize));
  const Expected Want = ExpectedFor(Case, Plain);

  MemoryFileSystem Disk(Case.Refuse);
  Disk.AddFolder("/home");
  Disk.AddFolder(FolderPath);
  Disk.AddFile(PathOf(Want.OriginalName), Want.Original, OriginalMode, OriginalTime,
               Want.OriginalAttributes);
  Disk.RecordCrashPoints();
  const FileSystemCalls Calls = Disk.Calls();
  const CommandResult Done = Run(Case.Command, Want.OriginalName, Calls, Case.ChunkSize);
  Report.Calls = Disk.RecordedCalls();
  if (!Done.Succeeded()) {
    Report.Failures.push_back("the command itself failed: " + Done.Message);
    ++Report.FailedStates;
    return Report;
  }

  std::set<std::string> Seen;
  const auto Fail = [&Report](std::string Text) {
    ++Report.FailedStates;
    if (Report.Failures.size() < FailuresKept) Report.Failures.push_back(std::move(Text));
  };
  const auto CheckPoint = [&](const DiskAtCrash& Point, bool Returned) {
    const CrashStates States(Point, Limit, Random);
    Report.SampledPoints += States.Sampled() ? 1 : 0;
    for (std::size_t Index = 0; Index < States.Count(); ++Index) {
      std::vector<std::string> Lost;
      const Inodes State = States.State(Index, &Lost);
      ++Report.States;
      std::size_t Hidden = 0;
      bool Reserved = false;
      std::string Problem = Fault(State, Want, Case.Reservation, Reserved, Hidden);
      Report.EmptyReservations += Reserved ? 1 : 0;
      // A command that has said it is done must stay done.
      if (Problem.empty() && Returned &&
          (Hidden != 0 || (OneName(Want) ? !IsResult(*FileIn(State, Want.TargetName), Want)
                                         : FileIn(State, Want.OriginalName) != nullptr))) {
        Problem = "after the command returned, the original or a temporary is back";
      }
      if (Problem.empty() && Seen.insert(Fingerprint(State)).second) {
        ++Report.DistinctStates;
        Problem = NextCommandFault(State, Case, Want, Plain, Report);
      }
      if (!Problem.empty()) {
        std::string Changes;
        for (const std::string& Change : Lost) Changes += (Changes.empty() ? "" : ", ") + Change;
        Fail("crash after " + Point.AfterCall + ", lost [" + Changes + "]: " + Problem);
      }
    }
  };
  for (const DiskAtCrash& Point : Disk.CrashPoints()) CheckPoint(Point, false);
  CheckPoint(Disk.Now(), true);
  Report.CrashPoints = Disk.CrashPoints().size();
  return Report;
}

}  // namespace quenmire::testing
