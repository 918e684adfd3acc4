/*
 * Keeps a grid of cells and writes text into it through a window. The cursor counts from 1 within
 * that window, and cursor_column() and cursor_row() turn it into screen positions. Output takes
 * the current attribute, wraps at the window's right edge and scrolls only the window's rows;
 * put_cell goes past all that straight to the grid. Changes to cells or cursor raise the changed
 * flag, which this code never lowers.
 */
#include "screen.h"

#include <algorithm>

Screen::Screen(int columns, int rows) { resize(columns, rows); }

// The attribute and the mode outlive a new size; the old cells do not.
void Screen::resize(int columns, int rows) {
  columns_ = std::max(1, columns);
  rows_ = std::max(1, rows);
  cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), ScreenCell{' ', attr_});
  window_ = {1, 1, columns_, rows_};
  cursor_x_ = cursor_y_ = 1;
  changed = true;
}

void Screen::set_window(int left, int top, int right, int bottom) {
  // A window that does not fit is ignored whole, so the cursor stays too.
  if (left < 1 || top < 1 || right > columns_ || bottom > rows_ || left > right ||
      top > bottom)
    return;
  window_ = {left, top, right, bottom};
  cursor_x_ = cursor_y_ = 1;
  changed = true;
}

void Screen::clear_window() {
  for (int row = window_.top; row <= window_.bottom; ++row)
    for (int column = window_.left; column <= window_.right; ++column)
      at(column, row) = {' ', attr_};
  cursor_x_ = cursor_y_ = 1;
  changed = true;
}

void Screen::goto_xy(int x, int y) {
  if (x < 1 || y < 1 || x > window_.width() || y > window_.height()) return;
  cursor_x_ = x;
  cursor_y_ = y;
  changed = true;
}

// Colours above 15 blink: 30 gives foreground 14 with blink. A colour up to 15 ends an earlier
// blink.
void Screen::set_text_color(int colour) {
  std::uint8_t foreground = colour & 0x0F;
  std::uint8_t blink = colour > 15 ? ATTR_BLINK : 0;
  attr_ = (attr_ & 0x70) | foreground | blink;
}

void Screen::set_text_background(int colour) { attr_ = (attr_ & 0x8F) | ((colour & 0x07) << 4); }

void Screen::scroll_up() {
  // Going from the top down, each row is read before it is overwritten.
  for (int row = window_.top; row < window_.bottom; ++row)
    for (int column = window_.left; column <= window_.right; ++column)
      at(column, row) = at(column, row + 1);
  for (int column = window_.left; column <= window_.right; ++column)
    at(column, window_.bottom) = {' ', attr_};
}

void Screen::next_row() {
  if (cursor_y_ < window_.height())
    ++cursor_y_;
  else
    scroll_up();
}

bool Screen::write_char(std::uint8_t code) {
  changed = true;
  switch (code) {
    case 7:
      return true;
    case 8:
      if (cursor_x_ > 1) --cursor_x_;
      return false;
    case 10:
      // Line feed keeps the column; only code 13 returns it to 1.
      next_row();
      return false;
    case 13:
      cursor_x_ = 1;
      return false;
    default:
      put_glyph(code);
      return false;
  }
}

void Screen::put_glyph(std::uint8_t code) {
  changed = true;
  at(cursor_column(), cursor_row()) = {code, attr_};
  if (cursor_x_ < window_.width()) {
    ++cursor_x_;
  } else {
    // Filling the window's bottom right cell therefore scrolls at once.
    cursor_x_ = 1;
    next_row();
  }
}

void Screen::write_line() {
  cursor_x_ = 1;
  next_row();
  changed = true;
}

void Screen::put_cell(int column, int row, const ScreenCell& cell) {
  if (column < 1 || row < 1 || column > columns_ || row > rows_) return;
  at(column, row) = cell;
  changed = true;
}

void Screen::set_code_page(CodePage code_page) {
  // The old flag is kept, so a change not yet shown is not lost.
  changed = changed || mode_.code_page != code_page;
  mode_.code_page = code_page;
}

void Screen::set_ice_colours(bool on) {
  changed = changed || mode_.ice_colours != on;
  mode_.ice_colours = on;
}

CellGrid cells_of_screen(const Screen& screen, const Window& area) {
  CellGrid grid{area.width(), area.height(), {}, screen.mode().ice_colours};
  grid.cells.reserve(static_cast<std::size_t>(grid.columns) * grid.rows);
  for (int row = area.top; row <= area.bottom; ++row)
    for (int column = area.left; column <= area.right; ++column) grid.cells.push_back(screen.cell(column, row));
  return grid;
}
