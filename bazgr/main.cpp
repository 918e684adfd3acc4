#include <cstdio>

#include "command_line.h"
#include "editor.h"
#include "picture.h"
#include "program.h"
#include "terminal_console.h"

namespace {

const ProgramDescription BAZGR{"bazgr", VERSION,
                               "Usage: bazgr [OPTION]... [PICTURE]\n"
                               "Draw pictures of coloured block characters on an 80 x 25 text screen.\n"
                               "With PICTURE, that picture file (a path; no .rsn is added) is opened\n"
                               "and drawn on after the start-up prompt, in place of the menu.\n"
                               "\n"
                               "  --colours DEPTH  the colours the terminal shows: 8, 16, 256 or 24bit\n"
                               "  --help           show this help and end\n"
                               "  --version        show the version and end\n"
                               "\n"
                               "Environment:\n"
                               "  BAZGR_COLOURS    the colours the terminal shows, as --colours\n"
                               "  TERM             the terminal, as terminfo names it\n"
                               "  ESCDELAY         milliseconds a lone Esc waits for a key after it\n"
                               "\n"
                               "Exit codes: 0 a normal end; 1 no usable terminal; 2 a usage error;\n"
                               "2, 3, 4, 5, 100 a picture that does not read (file not found, path not\n"
                               "found, too many open files, access denied, too short); 255 Ctrl-C;\n"
                               "128 + N ended by signal N.\n"};

Picture opened;

}  // namespace

int main(int argc, char* argv[]) {
  CommandLine line = parse_command_line(argc, argv, BAZGR, {colours_option()});
  if (line.exit_code) return *line.exit_code;
  if (line.operands.size() > 1) return usage_error(BAZGR, "only one picture can be opened");
  if (line.operands.empty()) return run_on_terminal("bazgr", bazgr_main);
  // A picture that does not open is told before the screen is taken.
  try {
    load_picture(line.operands[0]);
  } catch (const ProgramExit& failure) {
    std::fprintf(stderr, "bazgr: %s\n", failure.message.c_str());
    return failure.code;
  }
  opened = picture;
  return run_on_terminal("bazgr", [] { return bazgr_open_main(opened); });
}
