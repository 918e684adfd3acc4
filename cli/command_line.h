// The command-line conventions every program shares, on getopt_long:
// --help (usage on standard output) and --version ("NAME VERSION"), both
// exit 0 without needing a terminal (1 when standard output takes no more); "--" ends the options; an unknown
// option, a missing or a bad argument is one line on standard error naming
// it with a hint to --help, and exit code 2.
#pragma once
#include <functional>
#include <optional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr int EXIT_USAGE = 2;

struct ProgramDescription {
  const char* name;
  const char* version;
  // The --help text: synopsis, options, environment, exit codes.
  const char* usage;
  // Printed after usage: what the program shares with others.
  const char* usage_end = "";
};

// The end of the --help text of the programs on the terminal: the options
// they share, the environment and the exit codes.
inline constexpr const char* TERMINAL_PROGRAM_HELP =
    "  --colours DEPTH  the colours the terminal shows: 8, 16, 256 or 24bit\n"
    "  --help           show this help and end\n"
    "  --version        show the version and end\n"
    "\n"
    "Environment:\n"
    "  BAZGR_COLOURS    the colours the terminal shows, as --colours\n"
    "  TERM             the terminal, as terminfo names it\n"
    "  COLORTERM        truecolor or 24bit: the terminal shows 24-bit colour\n"
    "  XTERM_VERSION    set by xterm, which shows 256 colours whatever TERM says\n"
    "  ESCDELAY         milliseconds a lone Esc waits for a key after it, 0 to 1000\n"
    "                   (25 otherwise)\n"
    "  LC_ALL, LC_CTYPE, LANG\n"
    "                   the terminal's character set: UTF-8 or an 8-bit one\n"
    "  BAZGR_MOUSE      0: bazgr never asks the terminal for mouse reports\n"
    "  BAZGR_CLIPBOARD  0: bazgr never sends a copy to the terminal's clipboard\n"
    "  BAZGR_AUTOSAVE   seconds between bazgr's recovery copies (30; 0 never)\n"
    "\n"
    "Exit codes: 0 a normal end; 1 no usable terminal, or --help or --version\n"
    "that standard output did not take; 2 a usage error;\n"
    "2, 3, 4, 5, 100 a picture or folder that does not read (file not found,\n"
    "path not found, too many open files, access denied, too short);\n"
    "255 Ctrl-C; 128 + N ended by signal N.\n";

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
  // Set when the program ends at once: 0 after --help or --version (1 when
  // they could not be written), EXIT_USAGE after a usage error (already
  // reported).
  std::optional<int> exit_code;
};

CommandLine parse_command_line(int argc, char* argv[], const ProgramDescription& program,
                               const std::vector<CommandOption>& options);

// A usage error the options alone do not show (operands, options that
// exclude each other): "NAME: WHAT; try 'NAME --help'" on standard error.
// Returns EXIT_USAGE.
int usage_error(const ProgramDescription& program, const std::string& what);

// Takes one of the names as the option's value; false for any other text.
template <class Value>
bool take_choice(const char* text, std::initializer_list<std::pair<std::string_view, Value>> choices,
                 Value& value) {
  for (const auto& [name, choice] : choices)
    if (name == text) {
      value = choice;
      return true;
    }
  return false;
}

// Takes a whole decimal number from least to most; false for any other text.
bool take_whole_number(const char* text, long least, long most, long& value);

// Takes "COLUMNSxROWS" (digits only, x or X between), each from 1 to its
// most; false for any other text.
bool take_size(const char* text, long most_columns, long most_rows, long& columns, long& rows);

// --colours 8|16|256|24bit: sets BAZGR_COLOURS, which the terminal face reads
// when it starts, for terminals that can show more or fewer colours than
// their terminfo entry says.
CommandOption colours_option();
