#pragma once
// The system's text for an error number, safe to call from several threads
// at once: strerror may build an unknown error's text in one buffer that all
// threads share, strerror_r in one of the caller's.

#include <string.h>

#include <string>

namespace quenmire {

inline std::string ErrorText(int Error) {
  char Buffer[256];
  // The GNU strerror_r: returns the text, in Buffer or in a constant string.
  return ::strerror_r(Error, Buffer, sizeof Buffer);
}

}  // namespace quenmire
