// Any sequence of console operations on the screen model: the cursor stays
// inside the window, and nothing outside the window changes. The cells of the
// window at the end, as the drawings take them, are the window's own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "screen.h"

// Each turn of the loop takes one byte, modulo 8, to pick an operation, then the bytes that
// operation needs as arguments.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Screen screen;
  std::size_t at = 0;
  // Past the end of the input this yields 0, so an operation whose arguments are cut short still
  // runs; a missing column becomes 0 % 90 - 5 = -5.
  auto next = [&]() -> int { return at < size ? data[at++] : 0; };
  while (at < size) {
    ScreenCell before[SCREEN_ROWS][SCREEN_COLUMNS];
    for (int row = 1; row <= SCREEN_ROWS; ++row)
      for (int column = 1; column <= SCREEN_COLUMNS; ++column) before[row - 1][column - 1] = screen.cell(column, row);
    Window window = screen.window();
    switch (next() % 8) {
      case 0: {
        // Columns run from -5 to 84 and rows from -2 to 27, so windows off the screen's edges and
        // inverted ones are tried too.
        int left = next() % 90 - 5, top = next() % 30 - 2, right = next() % 90 - 5, bottom = next() % 30 - 2;
        screen.set_window(left, top, right, bottom);
        // The new window replaces the one saved above, so cells outside the new one must stay as
        // they were.
        window = screen.window();
        break;
      }
      case 1: screen.clear_window(); break;
      case 2: {
        // Read in its own statement because C++ leaves the order of evaluating arguments open; the
        // same input must mean the same move everywhere.
        int x = next() % 90 - 5;
        screen.goto_xy(x, next() % 30 - 2);
        break;
      }
      case 3: screen.set_text_color(next() | next() << 8); break;
      case 4: screen.set_text_background(next()); break;
      case 5: screen.write_char(static_cast<std::uint8_t>(next())); break;
      case 6: screen.put_glyph(static_cast<std::uint8_t>(next())); break;
      case 7: screen.write_line(); break;
    }
    const Window& w = screen.window();
    if (w.left < 1 || w.top < 1 || w.right > SCREEN_COLUMNS || w.bottom > SCREEN_ROWS || w.left > w.right ||
        w.top > w.bottom)
      std::abort();
    if (screen.where_x() < 1 || screen.where_x() > w.width() || screen.where_y() < 1 || screen.where_y() > w.height())
      std::abort();
    for (int row = 1; row <= SCREEN_ROWS; ++row)
      for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        bool inside = column >= window.left && column <= window.right && row >= window.top && row <= window.bottom;
        if (!inside && !(screen.cell(column, row) == before[row - 1][column - 1])) std::abort();
      }
  }
  const Window& w = screen.window();
  const CellGrid grid = cells_of_screen(screen, w);
  if (grid.columns != w.width() || grid.rows != w.height() ||
      grid.cells.size() != static_cast<std::size_t>(grid.columns) * grid.rows)
    std::abort();
  // The grid counts from 0 and the screen from 1, so grid cell (0, 0) is the screen's (w.left,
  // w.top).
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column)
      if (!(grid.at(column, row) == screen.cell(w.left + column, w.top + row))) std::abort();
  return 0;
}
