#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quenmire {

// What a recursive command does with one entry under a folder.
struct TreeEntry {
  std::string Path;
  std::string Skipped;  // empty: a file to work on; else why it is left alone
};

// Every entry under Folder, depth first, in name order within each folder:
// ordinary files whose names Take accepts, and, with a word, links (never
// followed), other kinds of files and Quenmire's own hidden temporaries.
// Files that Take refuses are left out silently. A folder that cannot be
// read is an entry with the reason.
std::vector<TreeEntry> ListTree(const std::string& Folder, bool (*Take)(std::string_view Name));

// Quenmire's own hidden temporary names (".quenmire-" ... ".tmp").
bool IsOwnTemporaryName(const std::string& Name);

}  // namespace quenmire
