#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "command_line.h"
#include "editor.h"
#include "picture.h"
#include "program.h"
#include "run_time_error.h"
#include "terminal_face.h"

namespace {

const ProgramDescription BAZGR{"bazgr", VERSION,
                               "Usage: bazgr [OPTION]... [PICTURE]\n"
                               "Draw pictures of coloured block characters on an 80 x 25 text screen.\n"
                               "With PICTURE, that picture file (a path; no .rsn is added) is opened\n"
                               "and drawn on after the start-up prompt, in place of the menu; the\n"
                               "editor then works in the picture's folder, so its name saves it back.\n"
                               "While a changed drawing is not saved, it is copied every 30 seconds\n"
                               "(BAZGR_AUTOSAVE=SECONDS, 0 never) to odzysk.rsn, or odzysk1.rsn, ...\n"
                               "in the editor's folder, else $HOME, else $TMPDIR or /tmp.\n"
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
  // The editor works in the picture's folder: its name saves it back there,
  // and the open dialog and the recovery copy look there first. The demo is
  // the one found from where the program started.
  std::error_code no_current_folder;
  std::string demo = std::filesystem::absolute(demo_picture_path(), no_current_folder);
  if (demo.empty()) demo = demo_picture_path();
  std::string folder = std::filesystem::path(line.operands[0]).parent_path();
  if (!folder.empty() && chdir(folder.c_str()) != 0) {
    int system_errno = errno;
    std::fprintf(stderr, "bazgr: cannot work in %s: %s\n", shown_name(folder).c_str(), std::strerror(system_errno));
    return error_number(system_errno, folder);
  }
  return run_on_terminal("bazgr", [&] { return bazgr_open_main(opened, demo); });
}
