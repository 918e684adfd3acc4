#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "art_file.h"
#include "art_main.h"
#include "art_view.h"
#include "charset.h"
#include "command_line.h"
#include "editor.h"
#include "file_ops.h"
#include "picture.h"
#include "picture_search.h"
#include "program.h"
#include "recovery.h"
#include "run_time_error.h"
#include "safe_file.h"
#include "terminal_check.h"
#include "terminal_face.h"
#include "terminal_facts.h"

namespace {

const ProgramDescription BAZGR{"bazgr", VERSION,
                               "Usage: bazgr [OPTION]... [PICTURE | ART]\n"
                               "Draw pictures of coloured block characters on an 80 x 25 text screen.\n"
                               "With PICTURE, that picture file (a path; no .rsn is added) is opened\n"
                               "and drawn on after the start-up prompt, in place of the menu; the\n"
                               "editor then works in the picture's folder, so its name saves it back.\n"
                               "ART, a name ending in .ans, .xb, .bin or .asc (any case), opens that\n"
                               "piece whole in the art editor, in the terminal's whole size; a name\n"
                               "that does not exist starts a new piece, saved in the format it names.\n"
                               "While a changed drawing is not saved, it is copied every 30 seconds\n"
                               "(BAZGR_AUTOSAVE=SECONDS, 0 never) to odzysk.rsn, or odzysk1.rsn, ...\n"
                               "in the editor's folder, else $HOME, else $TMPDIR or /tmp.\n"
                               "\n"
                               "  --check-terminal show what was found of the terminal, its colours and the\n"
                               "                   programs' glyphs as it draws them, and test its keys,\n"
                               "                   mouse and bell; Esc twice ends it\n"
                               "  --report         with --check-terminal: the findings as plain English text\n"
                               "                   on standard output, without keys or the screen\n"
                               "  --size COLUMNSxROWS\n"
                               "                   a new piece of art of that size (80x25 otherwise):\n"
                               "                   1-1000 columns, 1-65535 rows\n",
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

// The piece of art the editor opens: the file read whole, or a new piece
// where the name is free. One that does not read is told on standard error
// before the screen is taken.
int open_art(const std::string& path, Format format, std::optional<ArtSize> size) {
  ArtPiece piece;
  if (name_exists(path)) {
    if (size) return usage_error(BAZGR, "--size makes a new piece; " + shown_name(path) + " exists");
    try {
      OpenedPicture opened = open_picture(path);
      if (opened.not_a_file) run_time_error(ERROR_ACCESS_DENIED, error_place("load_art", path));
      if (opened.fd < 0) run_time_error(error_number(opened.error, path), error_place("load_art", path));
      file_ops.close(opened.fd);
      LoadedArt loaded = load_art_piece(path, format);
      if (!loaded.piece)
        run_time_error(ERROR_SHORT_READ, error_place("load_art", path),
                       loaded.failure.empty() ? "" : shown_name(path) + ": " + loaded.failure);
      piece = std::move(*loaded.piece);
    } catch (const ProgramExit& failure) {
      std::fprintf(stderr, "bazgr: %s%s%s\n", failure.message.c_str(), failure.notice.empty() ? "" : " ",
                   failure.notice.c_str());
      return failure.code;
    }
  } else {
    piece = new_art_piece(size.value_or(NEW_ART_SIZE), sauce_date_today());
  }
  return run_editor_on_terminal([&] { return art_editor_main(std::move(piece), path, format); });
}

}  // namespace

int main(int argc, char* argv[]) {
  bool check_terminal_asked = false, report_asked = false;
  std::optional<ArtSize> art_size;
  CommandLine line = parse_command_line(
      argc, argv, BAZGR,
      {colours_option(), {"check-terminal", 0, nullptr, [&](const char*) { check_terminal_asked = true; return true; }},
       {"report", 0, nullptr, [&](const char*) { report_asked = true; return true; }},
       {"size", 0, "COLUMNSxROWS, 1-1000 columns and 1-65535 rows, at most 4194304 cells",
        [&](const char* text) {
          long columns = 0, rows = 0;
          if (!take_size(text, ART_MOST_COLUMNS, ART_MAX_ROWS, columns, rows) || columns * rows > ART_MAX_CELLS)
            return false;
          art_size = ArtSize{static_cast<int>(columns), static_cast<int>(rows)};
          return true;
        }}});
  if (line.exit_code) return *line.exit_code;
  if (report_asked && !check_terminal_asked) return usage_error(BAZGR, "--report goes with --check-terminal");
  if (check_terminal_asked) {
    if (!line.operands.empty()) return usage_error(BAZGR, "--check-terminal opens no picture");
    if (report_asked) return print_terminal_report();
    return run_on_terminal("bazgr", [] { return check_terminal(gather_terminal_facts()); });
  }
  if (line.operands.size() > 1) return usage_error(BAZGR, "only one picture can be opened");
  if (line.operands.empty() && !art_size) return run_editor_on_terminal(bazgr_main);
  std::optional<Format> format = line.operands.empty() ? std::nullopt : art_format(line.operands[0]);
  if (art_size && !format) return usage_error(BAZGR, "--size goes with a new piece of art (.ans, .xb, .bin, .asc)");
  if (format) return open_art(line.operands[0], *format, art_size);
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
