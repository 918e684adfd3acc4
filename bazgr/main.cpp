#include <cstdio>

#include "command_line.h"
#include "editor.h"
#include "picture.h"
#include "program.h"
#include "terminal_face.h"

namespace {

const ProgramDescription BAZGR{"bazgr", VERSION,
                               "Usage: bazgr [OPTION]... [PICTURE]\n"
                               "Draw pictures of coloured block characters on an 80 x 25 text screen.\n"
                               "With PICTURE, that picture file (a path; no .rsn is added) is opened\n"
                               "and drawn on after the start-up prompt, in place of the menu.\n"
                               "\n",
                               TERMINAL_PROGRAM_HELP};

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
  const Picture opened = picture;
  return run_on_terminal("bazgr", [&] { return bazgr_open_main(opened); });
}
