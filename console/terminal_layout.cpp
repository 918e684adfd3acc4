/*
 * Computes where the screen stands on the terminal and turns mouse reports from terminal cells
 * into screen cells. The layout's origin is what gets subtracted from a report.
 */
#include "terminal_layout.h"

#include <algorithm>

TerminalLayout terminal_layout(int columns, int rows) {
  TerminalLayout layout;
  layout.placement.width = columns;
  layout.placement.height = rows;
  layout.fits = terminal_fits(columns, rows);
  // A terminal of 100 x 30 gives the origin 10, 2: (100 - 80) / 2 and (30 - 25) / 2, rounded down.
  layout.placement.origin_x = layout.fits ? (columns - SCREEN_COLUMNS) / 2 : 0;
  layout.placement.origin_y = rows > SCREEN_ROWS ? (rows - SCREEN_ROWS) / 2 : 0;
  return layout;
}

TerminalLayout whole_terminal_layout(int columns, int rows) {
  TerminalLayout layout;
  layout.placement = {rows, columns, 0, 0};
  layout.screen = {columns, rows};
  layout.fits = terminal_fits(columns, rows);
  return layout;
}

std::optional<MouseEvent> mouse_event_on_screen(const TerminalLayout& layout, MouseEvent event) {
  event.column -= layout.placement.origin_x;
  event.row -= layout.placement.origin_y;
  // Cells count from 1. On 24 rows the limit is 24, not 25, as the last row is cut off.
  if (!layout.fits || event.column < 1 || event.column > layout.screen.columns || event.row < 1 ||
      event.row > std::min(layout.screen.rows, layout.placement.height - layout.placement.origin_y))
    return std::nullopt;
  return event;
}

void place_mouse_reports(const TerminalLayout& layout, std::vector<int>& codes) {
  std::size_t kept = 0;
  for (int code : codes) {
    if (is_mouse_code(code)) {
      std::optional<MouseEvent> placed = mouse_event_on_screen(layout, mouse_event_of(code));
      if (!placed) continue;
      code = mouse_code(*placed);
    }
    // Kept codes move down over dropped ones, in order.
    codes[kept++] = code;
  }
  codes.resize(kept);
}
