// Programs run to their end from the tests and the benchmarks, without a
// shell: posix_spawn with the standard streams each caller wants.
#pragma once
#include <string>
#include <vector>

// Runs a program with arguments, its standard input read from input_file;
// returns its standard output (none when capture is false: it is thrown
// away), and its standard error in errors when given.
std::string run_command(const std::vector<std::string>& argv, int* status = nullptr, bool capture = true,
                        std::string* errors = nullptr, const std::string& input_file = "/dev/null");

// Runs a program with its output and errors thrown away; false when it could
// not be started or did not exit with 0.
bool run_quietly(const std::vector<std::string>& argv);
