#pragma once
// The name helpers of the Decrypt command (PlainName in FormatFacts.h):
// texts are byte strings.

#include <string>

namespace quenmire {

// The characters of InputString in reverse order.
std::string ReverseString(const std::string& InputString);
// sLine without its shortest leading part holding the characters of sChars in
// order, provided sChars occurs in sLine as a substring; else sLine unchanged.
std::string DelFromLeft(const std::string& sChars, const std::string& sLine);
// The same at the end of sLine.
std::string DelFromRight(const std::string& sChars, const std::string& sLine);

}  // namespace quenmire
