#pragma once
// The hidden names of a command's result before it is complete (where the
// file system has no unnamed files) and of a rekey's result before it
// replaces the original, today's and older versions'.

#include <optional>
#include <string>
#include <string_view>

namespace quenmire {

// ".quenmire-" + 16 hex digits + "-" + 8 hex digits + ".tmp": the first
// digits are the hash of the name of the file the command works on (as in
// its aside name, see AsideName.h), so that the next command can tell which
// file it belongs to; the last are random, so that two commands on one file
// never share a name. Older versions named them ".quenmire-" + 16 random hex
// digits + ".tmp": nothing in those tells the file they belong to.

// A new temporary name for a result made from the file named FileName.
std::string TemporaryNameFor(std::string_view FileName);

// For a temporary name of today's pattern: the digits of its file's name
// (compare NameDigits). None for any other name.
std::optional<std::string> TemporaryFileDigits(std::string_view Name);

// True for exactly the names older versions gave their temporary files.
bool IsOlderTemporaryName(std::string_view Name);

}  // namespace quenmire
