/*
 * Turns a program's table of options into the two forms getopt_long wants and walks the command
 * line with them, passing arguments to the options' own take functions. The outcome is a
 * CommandLine: operands to work on, or an exit code once help, the version or a usage error has
 * been printed. Options act in the order they are written, so those before an error have already
 * taken effect. The number and size parsers return false on bad text, which a take function can
 * hand straight back as a rejection.
 */
#include "command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "palette.h"

namespace {

// Codes from 256 up lie above the char values getopt_long returns, so they cannot collide with an
// option's letter, '?' or ':'.
constexpr int HELP = 256;
constexpr int VERSION = 257;
constexpr int FIRST_OPTION = 258;

// The option as it was written, without an "=ARGUMENT" glued to it.
std::string option_as_written(const char* word) {
  std::string written = word;
  if (written.rfind("--", 0) == 0) written = written.substr(0, written.find('='));
  return written;
}

// An option with a letter has one code for both forms; one without gets 258 plus its index, so
// index 2 gives 260. Building the table and looking up a result must both use this.
int option_code(const CommandOption& option, std::size_t index) {
  return option.letter ? option.letter : FIRST_OPTION + static_cast<int>(index);
}

// --help and --version end well only when what they print was written.
int written_out(const ProgramDescription& program) {
  // Flushing here brings a write error, such as a full disk, to light while the exit code can
  // still report it.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: standard output: %s\n", program.name, std::strerror(errno));
  return EXIT_FAILURE;
}

}  // namespace

int usage_error(const ProgramDescription& program, const std::string& what) {
  std::fprintf(stderr, "%s: %s; try '%s --help'\n", program.name, what.c_str(), program.name);
  return EXIT_USAGE;
}

CommandLine parse_command_line(int argc, char* argv[], const ProgramDescription& program,
                               const std::vector<CommandOption>& options) {
  std::vector<option> long_options{{"help", no_argument, nullptr, HELP},
                                   {"version", no_argument, nullptr, VERSION}};
  // A leading ':' tells a missing argument from an unknown option.
  std::string short_options = ":";
  for (std::size_t i = 0; i < options.size(); ++i) {
    const CommandOption& o = options[i];
    long_options.push_back({o.name, o.accepted ? required_argument : no_argument, nullptr, option_code(o, i)});
    if (o.letter) short_options += std::string(1, o.letter) + (o.accepted ? ":" : "");
  }
  // getopt_long finds the end of the table by this all-zero entry.
  long_options.push_back({nullptr, 0, nullptr, 0});

  CommandLine result;
  // Silences getopt_long's own messages; the error line is put together below.
  opterr = 0;
  optind = 0;  // parse afresh, also when called more than once
  for (;;) {
    int code = getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    const char* word = argv[optind - 1];
    if (code == HELP) {
      std::fputs(program.usage, stdout);
      std::fputs(program.usage_end, stdout);
      result.exit_code = written_out(program);
      return result;
    }
    if (code == VERSION) {
      std::printf("%s %s\n", program.name, program.version);
      result.exit_code = written_out(program);
      return result;
    }
    if (code == '?' || code == ':') {
      bool long_form = std::strncmp(word, "--", 2) == 0;
      std::string named = long_form ? option_as_written(word) : std::string("-") + char(optopt);
      // For a long option optopt is 0 when the name is unknown, and the option's code when an
      // argument was glued to one that takes none, as in "--help=x".
      std::string what = code == ':'             ? "option '" + named + "' needs an argument"
                         : long_form && optopt ? "option '" + named + "' takes no argument"
                                               : "unknown option '" + named + "'";
      result.exit_code = usage_error(program, what);
      return result;
    }
    for (std::size_t i = 0; i < options.size(); ++i) {
      const CommandOption& o = options[i];
      if (code != option_code(o, i)) continue;
      if (!o.accepted) {
        o.take(nullptr);
      } else if (!o.take(optarg)) {
        result.exit_code = usage_error(program, "invalid argument '" + std::string(optarg) +
                                                    "' for '--" + o.name + "' (" + o.accepted + ")");
        return result;
      }
    }
  }
  for (int i = optind; i < argc; ++i) result.operands.emplace_back(argv[i]);
  return result;
}

// An empty text leaves end at text, trailing characters leave *end set, and overflow sets errno.
// value is written only on success.
bool take_whole_number(const char* text, long least, long most, long& value) {
  char* end = nullptr;
  errno = 0;
  long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || number < least || number > most) return false;
  value = number;
  return true;
}

bool take_size(const char* text, long most_columns, long most_rows, long& columns, long& rows) {
  std::string_view size(text);
  std::size_t x = size.find_first_of("xX");
  // strtol would accept blanks and signs, so "80x+25" has to fail here; "80x25x1" passes this test
  // but fails on the second number's trailing "x1".
  if (x == std::string_view::npos || size.find_first_not_of("0123456789xX") != std::string_view::npos) return false;
  std::string first(size.substr(0, x)), second(size.substr(x + 1));
  return take_whole_number(first.c_str(), 1, most_columns, columns) &&
         take_whole_number(second.c_str(), 1, most_rows, rows);
}

// Overwrites a BAZGR_COLOURS already in the environment, so the option wins over the variable.
CommandOption colours_option() {
  return {"colours", 0, "8, 16, 256 or 24bit", [](const char* depth) {
            return colour_depth_named(depth) && setenv("BAZGR_COLOURS", depth, 1) == 0;
          }};
}
