// The command-line conventions every program shares, on getopt_long:
// --help (usage on standard output) and --version ("NAME VERSION"), both
// exit 0 without needing a terminal; "--" ends the options; an unknown
// option, a missing or a bad argument is one line on standard error naming
// it with a hint to --help, and exit code 2.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

constexpr int EXIT_USAGE = 2;

struct ProgramDescription {
  const char* name;
  const char* version;
  // The --help text: synopsis, options, environment, exit codes.
  const char* usage;
};

struct CommandOption {
  const char* name;  // the long name, without "--"
  char letter = 0;   // a short form, or 0 for none
  // For an option with an argument: what it may be, for the error line
  // ("name, time or none"); nullptr for an option without one.
  const char* accepted = nullptr;
  // Takes the option and its argument (nullptr when it has none); false
  // rejects the argument. An option without an argument is always taken.
  std::function<bool(const char* argument)> take;
};

struct CommandLine {
  std::vector<std::string> operands;
  // Set when the program ends at once: 0 after --help or --version,
  // EXIT_USAGE after a usage error (already reported).
  std::optional<int> exit_code;
};

CommandLine parse_command_line(int argc, char* argv[], const ProgramDescription& program,
                               const std::vector<CommandOption>& options);

// A usage error the options alone do not show (operands, options that
// exclude each other): "NAME: WHAT; try 'NAME --help'" on standard error.
// Returns EXIT_USAGE.
int usage_error(const ProgramDescription& program, const std::string& what);

// --colours 8|16|256|24bit: sets BAZGR_COLOURS, which the terminal face reads
// when it starts, for terminals that can show more or fewer colours than
// their terminfo entry says.
CommandOption colours_option();
