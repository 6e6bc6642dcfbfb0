#pragma once
// The hidden name a file has between its move aside and its removal
// (".quenmire-" + 16 hex digits + ".old"), and the hash of a file's name that
// it and the temporary names carry.

#include <string>
#include <string_view>

namespace quenmire {

// The digits are a hash of the file's own name, so that the next command can
// tell which name such a file had, should the command that moved it end
// before it removed the file (a kill, a crash, a power loss), and put it back.
// The hidden name for the file named Name.
std::string AsideNameFor(std::string_view Name);

// An aside name with random digits, for when the one for the file is taken:
// it tells no name, so no later command can put it back.
std::string RandomAsideName();

// True for exactly the names of that pattern (whatever the digits).
bool IsAsideName(std::string_view Name);

// The hidden name with the digits of the file named FileName (see
// NameDigits) and Ending.
std::string HiddenNameFor(std::string_view FileName, std::string_view Ending);

// The 16 hex digits of the hash of Name that the hidden names made for the
// file Name carry (its aside name, its temporary names).
std::string NameDigits(std::string_view Name);

}  // namespace quenmire
