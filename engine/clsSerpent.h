#pragma once
// PUBLIC INTERFACE ONLY. The engine helper completes this file (private
// members and operations); the public part below is fixed because the core
// and the window are written against it.

#include <cstdint>
#include <functional>
#include <string>

#include "ProgressDisplay.h"

class clsSerpent {
 public:
  // Display may be null: then no display is updated and no events are run.
  explicit clsSerpent(ProgressDisplay* Display = nullptr);

  // Texts are byte strings: one character per byte, NUL is ordinary.
  std::string EncryptString(const std::string& Text, const std::string& Key, bool OutputInHex);
  // When IsTextInHex is true, Text is replaced by its decoded form first.
  std::string DecryptString(std::string& Text, const std::string& Key, bool IsTextInHex);

  // Raised once per block with the percent (may be changed by the handler;
  // the display shows the value it holds afterwards).
  std::function<void(std::int16_t& Percent)> Progress;
};
