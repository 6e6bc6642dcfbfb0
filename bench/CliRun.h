#pragma once
// Runs the command-line program built beside the benchmark, or the one that
// QUENMIRE_BENCH_CLI names (to measure another build in the same run).

#include <string>
#include <vector>

// Runs quenmire-cli with Arguments, its output thrown away; true when it exits 0.
bool RunCli(std::vector<std::string> Arguments);
