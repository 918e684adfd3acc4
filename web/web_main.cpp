// The page's entry points: it starts a program, hands it keys, and reads the
// screen, the font and the palette to draw.
#include <emscripten.h>
#include <sys/stat.h>

#include <string>

#include "console.h"
#include "editor.h"
#include "palette.h"
#include "page_keys.h"
#include "vga_font.h"
#include "viewer.h"
#include "web_console.h"

namespace {

// What the program said on its way out: its message, then its notice.
std::string exit_text;

// Modifier bits of page_key, as the page sends them.
constexpr int MODIFIER_SHIFT = 1, MODIFIER_CTRL = 2, MODIFIER_ALT = 4, MODIFIER_ALT_GRAPH = 8;

}  // namespace

extern "C" {

// Runs the editor (0) or the viewer (1) until it ends; returns its exit code.
EMSCRIPTEN_KEEPALIVE int run_program(int which) {
  WebConsole console;
  ProgramExit result = run_console_program(console, which == 1 ? bazgrwju_main : bazgr_main);
  exit_text = result.message;
  if (!result.notice.empty()) exit_text += (exit_text.empty() ? "" : "\n") + result.notice;
  return result.code;
}

EMSCRIPTEN_KEEPALIVE const char* program_exit_text() { return exit_text.c_str(); }

// Takes a keydown event; returns how many codes it gave, 0 for a key the
// page keeps for itself.
EMSCRIPTEN_KEEPALIVE int page_key(const char* key, int modifiers) {
  std::vector<int> codes = page_key_codes(PageKey{key, (modifiers & MODIFIER_SHIFT) != 0,
                                                  (modifiers & MODIFIER_CTRL) != 0,
                                                  (modifiers & MODIFIER_ALT) != 0,
                                                  (modifiers & MODIFIER_ALT_GRAPH) != 0});
  queue_page_codes(codes);
  return static_cast<int>(codes.size());
}

EMSCRIPTEN_KEEPALIVE void stop_program() { request_program_stop(); }

// A cell of the console's screen as code + 256 * attribute, for the tests.
EMSCRIPTEN_KEEPALIVE int screen_cell(int column, int row) {
  const ScreenCell& cell = screen().cell(column, row);
  return cell.code + 256 * cell.attr;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* font_glyphs() { return vga_font()[0].data(); }

EMSCRIPTEN_KEEPALIVE unsigned palette_rgb(int colour) { return vga_rgb(colour); }

}  // extern "C"

// The page starts a program once the folder is loaded. The module's own
// umask would leave new files without any permission bits.
int main() {
  umask(022);
  return 0;
}
