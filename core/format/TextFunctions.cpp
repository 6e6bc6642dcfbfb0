#include "core/format/TextFunctions.h"

#include <algorithm>

namespace quenmire {

// Texts here are byte strings, one character per byte. A UTF-8 name survives
// DelFromRight intact because it is reversed twice.
std::string ReverseString(const std::string& InputString) {
  return std::string(InputString.rbegin(), InputString.rend());
}

std::string DelFromLeft(const std::string& sChars, const std::string& sLine) {
  if (sLine.find(sChars) == std::string::npos) return sLine;
  // Each character of sChars is found, in order, because sChars occurs whole.
  std::string::size_type Start = 0;
  for (char Character : sChars) Start = sLine.find(Character, Start) + 1;
  return sLine.substr(Start);
}

std::string DelFromRight(const std::string& sChars, const std::string& sLine) {
  return ReverseString(DelFromLeft(ReverseString(sChars), ReverseString(sLine)));
}

}  // namespace quenmire
