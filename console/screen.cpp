/*
 * Keeps a text screen in memory and applies console output to it, with no terminal involved.
 * Cursor positions are relative to the active window and become grid indexes only when a cell is
 * stored. Output running past the window's last row ends in scroll_up, which moves the window's
 * cells alone.
 */
#include "screen.h"

void Screen::set_window(int left, int top, int right, int bottom) {
  // A window that is inverted or not wholly on the screen is ignored, and the old one stays.
  if (left < 1 || top < 1 || right > SCREEN_COLUMNS || bottom > SCREEN_ROWS || left > right ||
      top > bottom)
    return;
  window_ = {left, top, right, bottom};
  cursor_x_ = cursor_y_ = 1;
  changed = true;
}

void Screen::clear_window() {
  for (int row = window_.top; row <= window_.bottom; ++row)
    for (int column = window_.left; column <= window_.right; ++column)
      cells_[row - 1][column - 1] = {' ', attr_};
  cursor_x_ = cursor_y_ = 1;
  changed = true;
}

void Screen::goto_xy(int x, int y) {
  if (x < 1 || y < 1 || x > window_.width() || y > window_.height()) return;
  cursor_x_ = x;
  cursor_y_ = y;
  changed = true;
}

void Screen::set_text_color(int colour) {
  // Colours above 15 mean blink: 20 gives foreground 4 with blinking on, and the background bits
  // stay.
  std::uint8_t foreground = colour & 0x0F;
  std::uint8_t blink = colour > 15 ? ATTR_BLINK : 0;
  attr_ = (attr_ & 0x70) | foreground | blink;
}

void Screen::set_text_background(int colour) { attr_ = (attr_ & 0x8F) | ((colour & 0x07) << 4); }

void Screen::scroll_up() {
  // Rows go top down so that each is read before it is overwritten; cells_[row] is already the row
  // below, as row counts from 1.
  for (int row = window_.top; row < window_.bottom; ++row)
    for (int column = window_.left; column <= window_.right; ++column)
      cells_[row - 1][column - 1] = cells_[row][column - 1];
  for (int column = window_.left; column <= window_.right; ++column)
    cells_[window_.bottom - 1][column - 1] = {' ', attr_};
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
  // Window and cursor both count from 1, hence the 2: top 5 with cursor row 3 is screen row 7,
  // index 6.
  cells_[window_.top + cursor_y_ - 2][window_.left + cursor_x_ - 2] = {code, attr_};
  // Wrapping happens at once, so filling the window's last cell scrolls it.
  if (cursor_x_ < window_.width()) {
    ++cursor_x_;
  } else {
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
  if (column < 1 || row < 1 || column > SCREEN_COLUMNS || row > SCREEN_ROWS) return;
  cells_[row - 1][column - 1] = cell;
  changed = true;
}

void Screen::set_code_page(CodePage code_page) {
  // An earlier change not yet shown must survive setting the same page again.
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
