// The page's entry points: it starts a program, hands it keys, and reads the
// screen, the font and the palette to draw.
#include <emscripten.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "art_editor.h"
#include "art_file.h"
#include "art_room.h"
#include "room_editing.h"
#include "art_view.h"
#include "console.h"
#include "editor.h"
#include "page_files.h"
#include "page_keys.h"
#include "palette.h"
#include "picture.h"
#include "picture_codec.h"
#include "picture_document.h"
#include "picture_search.h"
#include "recovery.h"
#include "vga_font.h"
#include "viewer.h"
#include "web_face.h"

namespace {

constexpr int EDITOR = 0, ART_EDITOR = 2;

// The editor's state while it runs, for what the page asks of its drawing.
EditorRun* running_editor = nullptr;
// Where the last run of the editor left its recovery copy.
std::string last_recovery_copy;

// A picture the next run of the editor opens, as `bazgr PICTURE` does.
std::optional<Picture> picture_to_open;

// The art editor on the piece the next run of the art editor opens, and
// while it runs.
std::optional<ArtEditor> art_to_edit;
ArtEditor* running_art = nullptr;
// The room the next run of the art editor joins, on a blank piece until the
// room's comes.
std::optional<CollabOptions> room_to_join;

// What the program said on its way out: its message, then its notice.
std::string exit_text;

// What the last call on files gave the page: bytes and a message.
std::vector<std::uint8_t> result_bytes;
std::string result_text;

// Modifier bits of page_key, as the page sends them.
constexpr int MODIFIER_SHIFT = 1, MODIFIER_CTRL = 2, MODIFIER_ALT = 4, MODIFIER_ALT_GRAPH = 8;

}  // namespace

extern "C" {

// Runs the editor (0), the viewer (1) or the art editor (2) on the piece
// open_art_at_next_run read, until it ends; returns its exit code.
EMSCRIPTEN_KEEPALIVE int run_program(int which) {
  forget_page_input();
  WebFace face;
  // The page's viewer shows its folder with the art kept there, each uploaded piece once.
  ConsoleProgram program = bazgrwju_folder_main;
  std::optional<EditorRun> editor;
  if (which == EDITOR) {
    editor.emplace();
    if (picture_to_open) editor->picture_at_start = &*picture_to_open;
    running_editor = &*editor;
    face.keep_unsaved = [&editor] {
      if (editor->holds_unsaved_drawing()) editor->recovery.save(editor->state.document);
    };
    program = [&editor] { return run_editor(*editor); };
  }
  std::optional<ArtEditor> art = std::exchange(art_to_edit, std::nullopt);
  if (which == ART_EDITOR && art) {
    running_art = &*art;
    face.keep_unsaved = [&art] {
      if (art->state.picture_modified) art->recovery.save(art->state.document);
    };
    program = [&art] { return run_art_editor(*art); };
  }
  std::optional<CollabRoom> room;
  if (which == ART_EDITOR && art && room_to_join) {
    room.emplace(std::move(*std::exchange(room_to_join, std::nullopt)));
    room_connecting(art->state);
    art->room = &*room;
  }
  ProgramExit result = run_console_program(face, program);
  if (editor) last_recovery_copy = editor->recovery.path();
  if (art) last_recovery_copy = art->recovery.path();
  running_editor = nullptr;
  running_art = nullptr;
  picture_to_open.reset();
  exit_text = result.message;
  if (!result.notice.empty()) exit_text += (exit_text.empty() ? "" : "\n") + result.notice;
  return result.code;
}

EMSCRIPTEN_KEEPALIVE const char* program_exit_text() { return exit_text.c_str(); }

// Reads the picture file that the editor's next run opens; false, with the
// reason in result_text, for one that does not read.
EMSCRIPTEN_KEEPALIVE bool open_at_next_run(const char* path) {
  Picture opened;
  try {
    load_picture(path, opened);
  } catch (const ProgramExit& failure) {
    result_text = failure.message;
    return false;
  }
  picture_to_open = opened;
  return true;
}

// Reads the art file (.ans, .xb, .bin, .asc) of the folder that the art
// editor's next run opens whole, to be saved back there; false, with the reason in result_text, for
// one that does not read.
EMSCRIPTEN_KEEPALIVE bool open_art_at_next_run(const char* path) {
  std::optional<Format> format = art_format(path);
  LoadedArt loaded = format ? load_art_piece(path, *format) : LoadedArt{};
  if (!loaded.piece) {
    result_text = format ? loaded.failure : "to nie jest plik grafiki (.ans, .xb, .bin, .asc)";
    return false;
  }
  // The editor runs in the folder, where the name alone is the file.
  art_to_edit = art_editor_for(std::move(*loaded.piece), std::filesystem::path(path).filename(), *format);
  return true;
}

// The art editor's next run joins the room at url (ws:// or wss://) as nick;
// false for an address that is none.
EMSCRIPTEN_KEEPALIVE bool join_at_next_run(const char* url, const char* nick) {
  if (!parse_ws_url(url)) return false;
  room_to_join = CollabOptions{url, std::string(nick), "", "", {}};
  art_to_edit = art_editor_for(new_art_piece(NEW_ART_SIZE, sauce_date_today()), "", Format::ANSI);
  return true;
}

// Takes a keydown event with its modifiers; returns how many codes it gave,
// 0 for a key the page keeps for itself.
EMSCRIPTEN_KEEPALIVE int page_key(const char* key, int modifiers) {
  std::vector<int> codes = page_key_input(PageKey{key, (modifiers & MODIFIER_SHIFT) != 0,
                                                  (modifiers & MODIFIER_CTRL) != 0,
                                                  (modifiers & MODIFIER_ALT) != 0,
                                                  (modifiers & MODIFIER_ALT_GRAPH) != 0},
                                          suspend_key_taken());
  queue_page_codes(codes);
  return static_cast<int>(codes.size());
}

// Takes text pasted into the page (UTF-8) as the terminal face gives a
// bracketed paste.
EMSCRIPTEN_KEEPALIVE void page_paste(const char* utf8) { queue_page_codes(paste_codes(utf8)); }

// Takes a pointer event over a cell (PagePointer's order) and its lower half
// or not, with page_key's modifier bits; returns whether it gave a code.
EMSCRIPTEN_KEEPALIVE bool page_pointer(int pointer, int button, int column, int row, bool lower, int modifiers) {
  int code = page_mouse_code(static_cast<PagePointer>(pointer), button, column, row,
                             {(modifiers & MODIFIER_SHIFT) != 0, (modifiers & MODIFIER_CTRL) != 0,
                              (modifiers & MODIFIER_ALT) != 0},
                             lower ? CellHalf::LOWER : CellHalf::UPPER);
  if (code < 0) return false;
  queue_page_codes({code});
  return true;
}

EMSCRIPTEN_KEEPALIVE void stop_program() { request_program_stop(); }

// What the editor's key table says of a key of the key row: its description
// ("" for a key the drawing loop does not take) and the colour it chooses (-1
// for none).
EMSCRIPTEN_KEEPALIVE const char* drawing_key_description(const char* key) {
  static std::string description;
  std::optional<PageDrawingKey> found = page_drawing_key(key);
  description = found ? found->description : "";
  return description.c_str();
}

EMSCRIPTEN_KEEPALIVE int drawing_key_colour(const char* key) {
  std::optional<PageDrawingKey> found = page_drawing_key(key);
  return found ? found->colour : -1;
}

// Whether the editor runs with a changed drawing that no file has.
EMSCRIPTEN_KEEPALIVE bool unsaved_drawing() {
  return (running_editor && running_editor->holds_unsaved_drawing()) ||
         (running_art && running_art->state.picture_modified);
}

// The editor is to write its recovery copy at its next wait.
EMSCRIPTEN_KEEPALIVE void keep_unsaved_drawing() { request_keeping(); }

// Where the editor's run keeps its recovery copy, "" before it has one.
EMSCRIPTEN_KEEPALIVE const char* recovery_copy() {
  static std::string path;
  path = running_editor ? running_editor->recovery.path()
         : running_art  ? running_art->recovery.path()
                        : last_recovery_copy;
  return path.c_str();
}

// The running editor's drawing as its file in result_bytes, for the page
// going away: it writes the copy itself, since it cannot wait for the
// module's own writes, whose fsync waits for the browser's storage.
EMSCRIPTEN_KEEPALIVE void picture_file() {
  const ArtPiece drawing = running_editor ? running_editor->state.document : cleared_document();
  PictureBytes bytes = encode_picture(picture_of_document(drawing));
  result_bytes.assign(bytes.begin(), bytes.end());
}

// A cell of the console's screen as code + 256 * attribute, for the tests.
EMSCRIPTEN_KEEPALIVE int screen_cell(int column, int row) {
  if (column < 1 || row < 1 || column > screen().columns() || row > screen().rows()) return ' ' + 256 * DEFAULT_ATTR;
  const ScreenCell& cell = screen().cell(column, row);
  return cell.code + 256 * cell.attr;
}

// The image of a picture file in result_bytes; false for bytes that are no
// picture, with the reason in result_text.
EMSCRIPTEN_KEEPALIVE bool image_of_picture(const std::uint8_t* bytes, int length) {
  try {
    result_bytes = picture_image({bytes, static_cast<std::size_t>(length)});
    return true;
  } catch (const FormatError& error) {
    result_text = error.what();
    return false;
  }
}

EMSCRIPTEN_KEEPALIVE int image_width() { return picture_image_width(); }
EMSCRIPTEN_KEEPALIVE int image_height() { return picture_image_height(); }

// An uploaded file as a picture file in result_bytes (empty when refused),
// its name returned, what was changed or why it was refused in result_text.
EMSCRIPTEN_KEEPALIVE const char* import_upload(const char* name, const std::uint8_t* bytes, int length) {
  static std::string imported_name;
  ImportedPicture imported = import_picture(name, {bytes, static_cast<std::size_t>(length)});
  imported_name = imported.name;
  result_bytes = std::move(imported.bytes);
  result_text = imported.message;
  return imported_name.c_str();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* result_data() { return result_bytes.data(); }
EMSCRIPTEN_KEEPALIVE int result_size() { return static_cast<int>(result_bytes.size()); }
EMSCRIPTEN_KEEPALIVE const char* result_message() { return result_text.c_str(); }

// The key of the answer shown where the screen was tapped, as "(t)ak" shows
// t; 0 for none.
EMSCRIPTEN_KEEPALIVE int tapped_key(int column, int row) {
  std::string line;
  for (int at = 1; at <= SCREEN_COLUMNS; ++at) line += static_cast<char>(screen().cell(at, row).code);
  return static_cast<unsigned char>(tapped_answer(line, column - 1));
}

// The check a link carries of the picture file in it, by its name.
EMSCRIPTEN_KEEPALIVE const char* picture_link_checksum(const char* name, const std::uint8_t* bytes, int length) {
  static std::string checksum;
  checksum = link_checksum(name, {bytes, static_cast<std::size_t>(length)});
  return checksum.c_str();
}

// The cursor as column + 256 * row, for the tests.
EMSCRIPTEN_KEEPALIVE int screen_cursor() { return screen().cursor_column() + 256 * screen().cursor_row(); }

// The VGA font of code page 437, or of 852 for any other number.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* font_glyphs(int code_page) {
  return vga_font_of(code_page == 437 ? CodePage::CP437 : CodePage::CP852)[0].data();
}

EMSCRIPTEN_KEEPALIVE unsigned palette_rgb(int colour) { return vga_rgb(colour); }

}  // extern "C"

// The page starts a program once the folder is loaded. The module's own
// umask would leave new files without any permission bits.
int main() {
  umask(022);
  return 0;
}
