#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quenmire::testing {

struct CliRun {
  int ExitCode = -1;  // -1: did not exit normally
  std::string Out;
  std::string Err;         // without KeyWarning
  std::string KeyWarning;  // the weak-key warning that began standard error, if any
};

// The first line of Err if it is the warning for a weak key (the time left
// to an attacker), taken out of Err; else "". Tests with short keys check
// the rest of the messages as before; the warning's own tests look at it.
std::string TakeKeyWarning(std::string& Err);

// Runs quenmire-cli with Arguments in a session of its own, without a
// controlling terminal, with Input as its standard input.
CliRun RunCli(const std::vector<std::string>& Arguments, const std::string& Input = "");

// The same as the user "nobody" (uid and gid 65534, no other groups) when
// the tests run as root, for whom no mode keeps a folder closed.
CliRun RunCliAsNobody(const std::vector<std::string>& Arguments);

// The same with the kernel's random source failing: getrandom() answers EIO.
CliRun RunCliWithoutRandom(const std::vector<std::string>& Arguments);

struct TerminalRun {
  int ExitCode = -1;
  std::string Output;  // everything the program wrote to the terminal
};

// Runs quenmire-cli on a pseudo-terminal; each time the next prompt of
// Answers appears, types its answer.
TerminalRun RunCliOnTerminal(const std::vector<std::string>& Arguments,
                             const std::vector<std::pair<std::string, std::string>>& Answers);

// Starts quenmire-cli in the background with its output discarded; returns
// its process id.
int StartCli(const std::vector<std::string>& Arguments);

}  // namespace quenmire::testing
