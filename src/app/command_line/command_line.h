#pragma once
// Checks of the command line's values that CLI11's own validators let through (nan, a seed
// that wraps), and the text `--version` prints. Shared by the game and the level tool.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace command_line {

// A finite number from `min` to `max`, said in `unit` ("seconds") when refused.
CLI::Validator FiniteRange(double min, double max, const std::string& unit);
// A finite number of `min` or more.
CLI::Validator FiniteAtLeast(double min, const std::string& unit);
// A decimal whole number from 1 that an int holds, said as "a `what` number" when refused.
CLI::Validator CountingFromOne(const std::string& what);
// A decimal whole number that a 64-bit unsigned seed holds: no sign, no wrap.
CLI::Validator Seed();

// "<program> <version>" and the versions of the libraries it runs on, for bug reports.
std::string VersionText(const std::string& program);

// An option naming a file given as "", which would read as the option left out (`--replay ""`
// played a new game): says so for `program` and returns 2; -1 when every one names something.
int RefuseEmptyFiles(const std::vector<CLI::Option*>& options, const std::string& program);

// Parses, handling --help and --version; returns the exit code to end with, or -1 to go on. A
// word no option or command takes is said as `program`'s, with the name it was nearest to.
int Parse(CLI::App& cli, int argc, char** argv, const std::string& program);

}  // namespace command_line
