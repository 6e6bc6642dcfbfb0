#pragma once
// A path taken apart into its folder and its last name, at the last "/".
// Paths are byte strings; nothing here decodes them.

#include <string>
#include <string_view>

namespace quenmire {

struct PathParts {
  std::string Folder;  // "." for a bare name, "/" for a name in the root folder
  std::string Name;    // what follows the last "/" (may be empty)
};

PathParts SplitPath(std::string_view Path);

}  // namespace quenmire
