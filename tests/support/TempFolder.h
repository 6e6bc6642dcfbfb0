#pragma once

#include <string>
#include <vector>

namespace quenmire::testing {

// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return Path_; }
  // Path of Name inside the folder.
  std::string operator/(const std::string& Name) const { return Path_ + "/" + Name; }

 private:
  std::string Path_;
};

// Whole-file helpers; they fail the running test on an I/O error.
void WriteBytes(const std::string& Path, const std::string& Bytes);
std::string ReadBytes(const std::string& Path);
bool Exists(const std::string& Path);  // in any form, a dangling link too
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> FolderNames(const std::string& Folder);

// Text between double quotes, as messages quote file names.
std::string InQuotes(const std::string& Text);

// n pseudo-random bytes, the same for the same seed.
std::string RandomBytes(std::size_t Count, unsigned Seed);

}  // namespace quenmire::testing
