// The text-mode screen as video memory holds it: cells of a code page 852
// code and an attribute, 80 x 25 or any other size, with the active window,
// cursor and attribute.
#pragma once
#include <cstdint>
#include <vector>

#include "text_cell.h"

constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 25;

struct ScreenSize {
  int columns = SCREEN_COLUMNS, rows = SCREEN_ROWS;
  bool operator==(const ScreenSize&) const = default;
};

// Screen coordinates, 1-based and inclusive.
struct Window {
  int left = 1, top = 1, right = SCREEN_COLUMNS, bottom = SCREEN_ROWS;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

class Screen {
 public:
  Screen() : Screen(SCREEN_COLUMNS, SCREEN_ROWS) {}
  Screen(int columns, int rows);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  ScreenSize size() const { return {columns_, rows_}; }
  // Another size (at least 1 x 1): every cell blank in the current attribute,
  // the window the whole screen, the cursor home.
  void resize(int columns, int rows);

  void set_window(int left, int top, int right, int bottom);
  void clear_window();
  void goto_xy(int x, int y);
  int where_x() const { return cursor_x_; }
  int where_y() const { return cursor_y_; }
  void set_text_color(int colour);
  void set_text_background(int colour);
  // Returns true when the code was the bell, which the caller sounds.
  bool write_char(std::uint8_t code);
  // Writes the code as its glyph, controls included, and advances.
  void put_glyph(std::uint8_t code);
  void write_line();
  // Puts a cell at (column, row) of the screen, as a write to video memory
  // does: window, cursor and attribute stay. Off the screen it is ignored.
  void put_cell(int column, int row, const ScreenCell& cell);
  // The font's code page and the meaning of bit 7 hold for every cell.
  void set_code_page(CodePage code_page);
  void set_ice_colours(bool on);
  const ScreenMode& mode() const { return mode_; }

  const ScreenCell& cell(int column, int row) const { return cells_[index(column, row)]; }
  const Window& window() const { return window_; }
  std::uint8_t attr() const { return attr_; }
  // Cursor in screen coordinates; it may stand one past the window's edge only
  // transiently, never between calls.
  int cursor_column() const { return window_.left + cursor_x_ - 1; }
  int cursor_row() const { return window_.top + cursor_y_ - 1; }

  // Set by every change of a cell or of the cursor; cleared by whoever shows it.
  bool changed = true;

 private:
  void next_row();
  void scroll_up();
  std::size_t index(int column, int row) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column - 1);
  }
  ScreenCell& at(int column, int row) { return cells_[index(column, row)]; }

  int columns_, rows_;
  std::vector<ScreenCell> cells_;
  Window window_;
  int cursor_x_ = 1, cursor_y_ = 1;
  std::uint8_t attr_ = DEFAULT_ATTR;
  ScreenMode mode_;
};

// The cells of a window of the screen, with its iCE colours.
CellGrid cells_of_screen(const Screen& screen, const Window& area);
