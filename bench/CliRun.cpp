/*
 * Runs quenmire-cli as a child process with posix_spawn, its standard output opened on /dev/null,
 * waits for it, and reports success only for a normal exit with status 0.
 */
#include "bench/CliRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

bool RunCli(std::vector<std::string> Arguments) {
  const char* Other = std::getenv("QUENMIRE_BENCH_CLI");
  // An empty QUENMIRE_BENCH_CLI counts as unset.
  const char* Program = Other != nullptr && *Other != '\0' ? Other : QUENMIRE_CLI_PATH;
  Arguments.insert(Arguments.begin(), "quenmire-cli");
  std::vector<char*> Argv;
  // Argv points into the strings of Arguments, so they must stay unchanged until posix_spawn
  // returns.
  for (std::string& Argument : Arguments) Argv.push_back(Argument.data());
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t Child = -1;
  const int Error = posix_spawn(&Child, Program, &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Error != 0) return false;
  int Status = 0;
  if (waitpid(Child, &Status, 0) != Child) return false;
  // A child ended by a signal gives false.
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}
