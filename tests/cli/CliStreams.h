#pragma once

#include <string>
#include <vector>

namespace quenmire::testing {

struct StreamRun {
  int ExitCode = -1;  // -1: did not exit normally
  std::string Err;         // without KeyWarning
  std::string KeyWarning;  // as CliRun's
};

// Runs quenmire-cli without a controlling terminal, with the descriptors
// InFd and OutFd as its standard input and output (-1: /dev/null).
StreamRun RunCliWithStreams(const std::vector<std::string>& Arguments, int InFd, int OutFd);

// The same with standard input read from the file InPath and standard output
// written to the file OutPath (made or emptied first).
StreamRun RunCliWithFiles(const std::vector<std::string>& Arguments, const std::string& InPath,
                          const std::string& OutPath);

// The same with standard output a pipe whose reading end is already closed.
StreamRun RunCliIntoClosedPipe(const std::vector<std::string>& Arguments,
                               const std::string& InPath);

}  // namespace quenmire::testing
