#include "command_line.h"
#include "terminal_console.h"
#include "viewer.h"

namespace {

const ProgramDescription BAZGRWJU{"bazgrwju", "0.0.1",
                                  "Usage: bazgrwju [OPTION]...\n"
                                  "Show the pictures of the current folder as a slideshow.\n"
                                  "\n"
                                  "  --colours DEPTH  the colours the terminal shows: 8, 16, 256 or 24bit\n"
                                  "  --help           show this help and end\n"
                                  "  --version        show the version and end\n"};

}  // namespace

int main(int argc, char* argv[]) {
  CommandLine line = parse_command_line(argc, argv, BAZGRWJU, {colours_option()});
  if (line.exit_code) return *line.exit_code;
  return run_on_terminal("bazgrwju", bazgrwju_main);
}
