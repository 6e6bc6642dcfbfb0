#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quenmire {

enum class CliAction { Encrypt, Decrypt, Cat, Rekey, Help, Version, Keygen };

struct CliArguments {
  CliAction Action = CliAction::Help;
  std::optional<std::string> KeyFile;     // "-" is standard input
  std::optional<std::string> NewKeyFile;  // rekey only; "-" is standard input
  std::optional<std::string> Output;      // keygen only: the file to create
  std::vector<std::string> Files;         // a lone "-": standard input to standard output
  unsigned Jobs = 0;                      // worker threads; 0: all cores
  bool Recursive = false;                 // folders: every file under them
  bool Quiet = false;                     // only errors
  std::string HelpText;                   // Help: the text to show
};

// Reads the arguments after the program's name. Returns them, or the text of
// a usage error. The text never repeats what followed a "=" in an option,
// nor a word that is no command, either of which could be a key typed by
// mistake.
std::variant<CliArguments, std::string> ParseArguments(const std::vector<std::string>& Arguments);

}  // namespace quenmire
