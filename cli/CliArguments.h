#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quenmire {

enum class CliAction { Encrypt, Decrypt, Help, Version };

struct CliArguments {
  CliAction Action = CliAction::Help;
  std::optional<std::string> KeyFile;  // "-" is standard input
  std::vector<std::string> Files;
  unsigned Jobs = 0;  // worker threads; 0: all cores
};

// Reads the arguments after the program's name. Returns them, or the text of
// a usage error. The text never repeats what followed a "=" in an unknown
// option, which could be a key typed by mistake.
std::variant<CliArguments, std::string> ParseArguments(const std::vector<std::string>& Arguments);

// The text of --help.
std::string UsageText();

}  // namespace quenmire
