#pragma once

#include <cstddef>
#include <string>

#include "engine/LockedMemory.h"

namespace quenmire {

// More than any key may hold (32 characters of up to 3 UTF-8 bytes): a
// longer text is refused as too long all the same. A key read holds at most
// KeyReadLimit + 1 bytes.
inline constexpr std::size_t KeyReadLimit = 4096;

struct KeyReading {
  enum class Outcome {
    Read,        // Key holds the key as UTF-8 text
    NoTerminal,  // no terminal to ask on
    Mismatch,    // the two entries differ
    Failed       // the key file could not be read; Error says why
  };
  Outcome Result = Outcome::Failed;
  std::string Key;
  MemoryLock KeyLock;  // Key's storage, reserved whole before it is read
  std::string Error;
};

// Reads the key from the file Path ("-": standard input): its text with one
// trailing newline ("\n" or "\r\n") removed.
KeyReading ReadKeyFile(const std::string& Path);

// Asks for the key on the controlling terminal with echo off; when
// AskTwice, asks again and accepts only the same text twice. Prompt names
// the key ("Key", "New key").
KeyReading AskKeyOnTerminal(bool AskTwice, const std::string& Prompt = "Key");

// Overwrites the key's characters before the memory is given back.
void WipeKey(std::string& Key);

}  // namespace quenmire
