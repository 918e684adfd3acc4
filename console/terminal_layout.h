// Where the console's screen stands on a terminal of a given size, and which
// of the screen's cells a mouse report on the terminal falls on.
#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "keys.h"
#include "painter.h"

// The smallest terminal the programs are shown on: 80 columns and 24 rows
// (the programs leave the 25th row of their screen blank).
constexpr int SMALLEST_TERMINAL_COLUMNS = SCREEN_COLUMNS;
constexpr int SMALLEST_TERMINAL_ROWS = SCREEN_ROWS - 1;

constexpr bool terminal_fits(int columns, int rows) {
  return columns >= SMALLEST_TERMINAL_COLUMNS && rows >= SMALLEST_TERMINAL_ROWS;
}

struct TerminalLayout {
  Placement placement;
  ScreenSize screen;  // the screen's size
  // The terminal is large enough to show the screen.
  bool fits = false;
};

// The 80 x 25 screen centred on a terminal of columns x rows; at 24 rows its
// 25th row is cut off, and where it does not fit it stands at the top left.
TerminalLayout terminal_layout(int columns, int rows);
// A screen of the terminal's own size at its top left.
TerminalLayout whole_terminal_layout(int columns, int rows);

// The screen's cell of a report at a terminal cell (both from 1); nothing for
// a cell off the screen, or when the screen does not fit.
std::optional<MouseEvent> mouse_event_on_screen(const TerminalLayout& layout, MouseEvent event);

// Moves every mouse report among the codes onto the screen's cells and drops
// those that fall off it; keys stay as they are.
void place_mouse_reports(const TerminalLayout& layout, std::vector<int>& codes);

// The size of the screen of a face, following the terminal's size in
// whole-terminal mode; a size too small to show the programs is not taken.
struct WholeTerminalSize {
  bool on = false;
  ScreenSize terminal;  // as last told
  ScreenSize screen;    // the size the screen takes in whole-terminal mode
  bool resized = false;  // in whole-terminal mode, since the program was last told

  // The terminal is now columns x rows.
  void follow(int columns, int rows) {
    terminal = {columns, rows};
    if (!terminal_fits(columns, rows) || screen == terminal) return;
    screen = terminal;
    resized = resized || on;
  }
  void use(bool whole) {
    on = whole;
    resized = false;
  }
  ScreenSize screen_size() const { return on ? screen : ScreenSize{}; }
  TerminalLayout layout() const {
    return on ? whole_terminal_layout(terminal.columns, terminal.rows) : terminal_layout(terminal.columns, terminal.rows);
  }
  // Whether the program is yet to be told of a resize; it is told once.
  bool take_resize() { return std::exchange(resized, false); }
};
