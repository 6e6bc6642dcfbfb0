/*
 * Gives tests a unique scratch folder that is removed with all its contents when the object goes,
 * plus whole-file helpers. Helpers report I/O problems as non-fatal test failures instead of
 * throwing, so a test keeps running.
 */
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace quenmire::testing {

TempFolder::TempFolder() {
  const char* Base = std::getenv("TMPDIR");
  std::string Template = std::string(Base && *Base ? Base : "/tmp") + "/quenmire-test-XXXXXX";
  // mkdtemp fills in the XXXXXX inside Template's own buffer, which is why Path_ is taken from
  // Template afterwards.
  if (mkdtemp(Template.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
  }
  Path_ = Template;
}

TempFolder::~TempFolder() {
  namespace fs = std::filesystem;
  std::error_code Error;
  // Folders a test made read-only must be writable again to be emptied.
  for (auto It = fs::recursive_directory_iterator(Path_, Error);
       !Error && It != fs::recursive_directory_iterator(); It.increment(Error)) {
    // Symbolic links to folders are skipped so that permissions outside the tree are never
    // changed.
    if (It->is_directory(Error) && !It->is_symlink(Error)) {
      fs::permissions(It->path(), fs::perms::owner_all, fs::perm_options::add, Error);
    }
  }
  // The iterator does not visit the root itself, so the root is made writable separately before
  // remove_all.
  fs::permissions(Path_, fs::perms::owner_all, fs::perm_options::add, Error);
  fs::remove_all(Path_, Error);
}

void WriteBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  // Closing before the check makes a failed flush of buffered data show in the stream state.
  Out.close();
  if (!Out) ADD_FAILURE() << "cannot write " << Path;
}

std::string ReadBytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) {
    ADD_FAILURE() << "cannot read " << Path;
    return {};
  }
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& Path) {
  struct stat Status {};
  return lstat(Path.c_str(), &Status) == 0;
}

std::vector<std::string> FolderNames(const std::string& Folder) {
  std::vector<std::string> Names;
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder, Error)) {
    Names.push_back(Entry.path().filename().string());
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

std::string InQuotes(const std::string& Text) {
  std::string Result(1, '"');
  Result += Text;
  Result += '"';
  return Result;
}

std::string RandomBytes(std::size_t Count, unsigned Seed) {
  std::mt19937 Generator(Seed);
  std::string Bytes(Count, '\0');
  // Only the low byte of each 32-bit draw is kept, so the same seed always gives the same bytes.
  for (char& Byte : Bytes) Byte = static_cast<char>(Generator() & 0xFF);
  return Bytes;
}

}  // namespace quenmire::testing
