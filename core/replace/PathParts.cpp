/*
 * Splits a path at its last "/": what precedes it becomes the folder, what follows becomes the
 * name.
 */
#include "core/replace/PathParts.h"

namespace quenmire {

PathParts SplitPath(std::string_view Path) {
  const std::string_view::size_type Slash = Path.rfind('/');
  if (Slash == std::string_view::npos) return {".", std::string(Path)};
  // Examples: "/x" gives "/" and "x"; "a/b/" gives "a/b" and an empty name.
  return {Slash == 0 ? std::string("/") : std::string(Path.substr(0, Slash)),
          std::string(Path.substr(Slash + 1))};
}

}  // namespace quenmire
