#include "web_face.h"

#include <emscripten.h>

#include <algorithm>
#include <csignal>
#include <utility>

#include "program.h"

namespace {

std::vector<int> page_codes;
bool stop_requested = false;
bool keeping_requested = false;
bool suspend_key_is_taken = false;

}  // namespace

// The code page is its number (852, 437); with iCE colours bit 7 of an
// attribute is a bright background instead of blink.
EM_JS(void, page_show, (const std::uint8_t* cells, int columns, int rows, int cursor_column, int cursor_row,
                        int code_page, int ice_colours), {
  Module.page.show(HEAPU8.subarray(cells, cells + columns * rows * 2), cursor_column, cursor_row, code_page,
                   ice_colours !== 0, columns, rows);
});
// The page's screen fills its window, or is the 80 x 25 one.
EM_JS(void, page_use_whole_window, (int on), { Module.page.use_whole_window(on !== 0); });
// The cells the window has room for, columns in the low 16 bits.
EM_JS(int, page_window_cells, (), {
  const [columns, rows] = Module.page.window_cells();
  return columns | (rows << 16);
});

EM_JS(void, page_sound, (int hz), { Module.page.sound(hz); });
EM_JS(void, page_bell, (), { Module.page.bell(); });
EM_JS(void, page_mouse_reporting, (int on), { Module.page.mouse_reporting = on !== 0; });
// Pasted text goes to the program while it takes it; else the page drops it.
EM_JS(void, page_takes_paste, (int on), { Module.page.takes_paste = on !== 0; });
// Whether the page could ask the browser to put the text on its clipboard.
EM_JS(int, page_copy, (const char* utf8), { return Module.page.copy(UTF8ToString(utf8)) ? 1 : 0; });

// Resolves at a key, at a stop, or after ms (-1: without end).
EM_ASYNC_JS(void, page_wait, (double ms, int for_key), {
  await Module.page.wait(ms, for_key != 0);
});

void WebFace::show(const Screen& screen) {
  shown_cells_.resize(static_cast<std::size_t>(screen.columns()) * static_cast<std::size_t>(screen.rows()) * 2);
  std::size_t i = 0;
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      shown_cells_[i++] = screen.cell(column, row).code;
      shown_cells_[i++] = screen.cell(column, row).attr;
    }
  }
  page_show(shown_cells_.data(), screen.columns(), screen.rows(), screen.cursor_column(), screen.cursor_row(),
            static_cast<int>(screen.mode().code_page), screen.mode().ice_colours);
}

void WebFace::follow_window() {
  int cells = page_window_cells();
  size_.follow(std::max(SMALLEST_TERMINAL_COLUMNS, cells & 0xFFFF), std::max(SMALLEST_TERMINAL_ROWS, cells >> 16));
}

void WebFace::use_whole_terminal(bool on) {
  page_use_whole_window(on);
  follow_window();
  size_.use(on);
}

bool WebFace::resized() {
  if (size_.on) follow_window();
  return size_.take_resize();
}

void WebFace::wait_for_keys(std::int64_t timeout_us, bool for_key, std::vector<int>& codes) {
  // The page wakes the wait when its window changes size.
  if (resized()) return codes.push_back(CODE_RESIZE);
  if (page_codes.empty() && !stop_requested && !keeping_requested && timeout_us != 0)
    page_wait(timeout_us < 0 ? -1.0 : static_cast<double>(timeout_us) / 1000.0, for_key);
  if (resized()) codes.push_back(CODE_RESIZE);
  if (std::exchange(keeping_requested, false) && keep_unsaved) keep_unsaved();
  if (stop_requested) {
    stop_requested = false;
    page_codes.clear();
    throw signal_exit(SIGTERM);
  }
  codes.insert(codes.end(), page_codes.begin(), page_codes.end());
  page_codes.clear();
}

std::int64_t WebFace::now_us() { return static_cast<std::int64_t>(emscripten_get_now() * 1000.0); }

void WebFace::sound(int hz) { page_sound(hz); }

void WebFace::set_mouse_reporting(bool on) { page_mouse_reporting(on); }

void WebFace::ring_bell() { page_bell(); }

void WebFace::set_bracketed_paste(bool on) { page_takes_paste(on); }

bool WebFace::copy_to_clipboard(const std::string& utf8) { return page_copy(utf8.c_str()) != 0; }

void queue_page_codes(const std::vector<int>& codes) {
  page_codes.insert(page_codes.end(), codes.begin(), codes.end());
}

void request_program_stop() { stop_requested = true; }

void request_keeping() { keeping_requested = true; }

void WebFace::take_suspend_key(bool on) { suspend_key_is_taken = on; }

bool suspend_key_taken() { return suspend_key_is_taken; }

void forget_page_input() {
  suspend_key_is_taken = false;
  page_codes.clear();
  stop_requested = false;
  keeping_requested = false;
}
