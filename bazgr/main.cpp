#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "art_file.h"
#include "art_main.h"
#include "art_room.h"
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
                               "                   1-1000 columns, 1-65535 rows\n"
                               "  --join ws://HOST:PORT/ROOM\n"
                               "                   draw in a room of bazgrd with others (wss:// for TLS): the\n"
                               "                   art editor opens on the room's piece; a password, where the\n"
                               "                   room asks for one, is asked on the status row\n"
                               "  --nick NAME      with --join: the name the others see (the login name\n"
                               "                   otherwise)\n"
                               "  --password-file FILE\n"
                               "                   with --join: the room's password, the file's first line\n",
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
  // Flushing here brings a write error, such as a full disk, out while the exit code can still
  // tell of it. ferror also catches a failure from the fputs before, which a clean flush alone
  // would not show.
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

// The password of a --password-file: its first line.
std::optional<std::string> read_password(const std::string& path) {
  std::ifstream in(path);
  std::string password;
  if (!in || (!std::getline(in, password) && !in.eof())) return std::nullopt;
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return password;
}

// The art editor in a room; a room that is not a ws:// or wss:// address,
// or a password that does not read, is told before the screen is taken.
int join(const std::string& url, std::optional<std::string> nick, const std::optional<std::string>& password_file) {
  if (!parse_ws_url(url)) return usage_error(BAZGR, "--join takes ws://HOST:PORT/ROOM or wss://...");
  CollabOptions options{url, std::move(nick), "", "", {}};
  if (!options.nick) {
    const char* login = std::getenv("USER");
    options.nick = login && *login ? login : "bazgr";
  }
  if (password_file) {
    std::optional<std::string> password = read_password(*password_file);
    if (!password) {
      int system_errno = errno;
      std::fprintf(stderr, "bazgr: %s: %s\n", shown_name(*password_file).c_str(), std::strerror(system_errno));
      return error_number(system_errno, *password_file);
    }
    options.password = *password;
  }
  return run_editor_on_terminal([&] { return art_room_main(options); });
}

}  // namespace

int main(int argc, char* argv[]) {
  bool check_terminal_asked = false, report_asked = false;
  std::optional<ArtSize> art_size;
  std::optional<std::string> join_url, nick, password_file;
  auto text_option = [](std::optional<std::string>& value, std::size_t most) {
    return [&value, most](const char* text) {
      if (!*text || std::strlen(text) > most) return false;
      value = text;
      return true;
    };
  };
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
        }},
       {"join", 0, "ws://HOST:PORT/ROOM or wss://...", text_option(join_url, 4096)},
       {"nick", 0, "a name of 1-64 bytes", text_option(nick, 64)},
       {"password-file", 0, "a file", text_option(password_file, 4096)}});
  if (line.exit_code) return *line.exit_code;
  if (join_url) {
    if (!line.operands.empty() || art_size || check_terminal_asked)
      return usage_error(BAZGR, "--join opens the room's piece alone");
    return join(*join_url, nick, password_file);
  }
  if (nick || password_file) return usage_error(BAZGR, "--nick and --password-file go with --join");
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
