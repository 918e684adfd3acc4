#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "charset.h"
#include "command_line.h"
#include "editor.h"
#include "picture.h"
#include "program.h"
#include "recovery.h"
#include "run_time_error.h"
#include "safe_file.h"
#include "terminal_check.h"
#include "terminal_face.h"
#include "terminal_facts.h"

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
                               "\n"
                               "  --check-terminal show what was found of the terminal, its colours and the\n"
                               "                   programs' glyphs as it draws them, and test its keys,\n"
                               "                   mouse and bell; Esc twice ends it\n"
                               "  --report         with --check-terminal: the findings as plain English text\n"
                               "                   on standard output, without keys or the screen\n",
                               TERMINAL_PROGRAM_HELP};

// The findings of --check-terminal as text, the glyph widths measured on the
// terminal of standard input where it is one, in the locale's character set.
int print_terminal_report() {
  TerminalFacts facts = gather_terminal_facts();
  TerminalCharset charset(facts.codeset);
  GlyphTable glyphs = charset.glyph_table();
  std::vector<std::string> sent;
  for (std::uint8_t code : program_glyph_codes()) sent.push_back(glyphs[code]);
  std::string why_unknown;
  std::vector<int> widths = measure_glyph_widths_in_place(sent, why_unknown);
  std::fputs(charset.from_utf8(terminal_report(facts, glyphs, widths, why_unknown)).c_str(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "bazgr: standard output: %s\n", std::strerror(errno));
  return 1;
}

// The editor on the terminal, in its folder: what a save cut short there left
// goes first, and copies left long ago are told of before the screen is taken
// (the terminal shows the line again once the editor's screen is gone). A
// fault keeps the drawing as any other signal does.
int run_editor_on_terminal(const ConsoleProgram& editor) {
  set_fault_task(write_recovery_copy_at_fault);
  remove_stale_temporary_files(".");
  std::string old_copies = old_recovery_copies_notice();
  if (!old_copies.empty())
    std::fprintf(stderr, "bazgr: %s\n", TerminalCharset(locale_codeset()).from_utf8(old_copies).c_str());
  return run_on_terminal("bazgr", editor);
}

}  // namespace

int main(int argc, char* argv[]) {
  bool check_terminal_asked = false, report_asked = false;
  CommandLine line = parse_command_line(
      argc, argv, BAZGR,
      {colours_option(), {"check-terminal", 0, nullptr, [&](const char*) { check_terminal_asked = true; return true; }},
       {"report", 0, nullptr, [&](const char*) { report_asked = true; return true; }}});
  if (line.exit_code) return *line.exit_code;
  if (report_asked && !check_terminal_asked) return usage_error(BAZGR, "--report goes with --check-terminal");
  if (check_terminal_asked) {
    if (!line.operands.empty()) return usage_error(BAZGR, "--check-terminal opens no picture");
    if (report_asked) return print_terminal_report();
    return run_on_terminal("bazgr", [] { return check_terminal(gather_terminal_facts()); });
  }
  if (line.operands.size() > 1) return usage_error(BAZGR, "only one picture can be opened");
  if (line.operands.empty()) return run_editor_on_terminal(bazgr_main);
  // A picture that does not open is told before the screen is taken.
  Picture opened;
  try {
    load_picture(line.operands[0], opened);
  } catch (const ProgramExit& failure) {
    std::fprintf(stderr, "bazgr: %s\n", failure.message.c_str());
    return failure.code;
  }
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
  return run_editor_on_terminal([&] { return bazgr_open_main(opened, demo); });
}
