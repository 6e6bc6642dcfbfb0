#pragma once

#include <string>

namespace quenmire {

struct KeyReading {
  enum class Outcome {
    Read,        // Key holds the key as UTF-8 text
    NoTerminal,  // no terminal to ask on
    Mismatch,    // the two entries differ
    Failed       // the key file could not be read; Error says why
  };
  Outcome Result = Outcome::Failed;
  std::string Key;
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
