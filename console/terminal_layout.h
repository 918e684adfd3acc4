// Where the console's screen stands on a terminal of a given size, and which
// of the screen's cells a mouse report on the terminal falls on.
#pragma once
#include <optional>
#include <vector>

#include "keys.h"
#include "painter.h"

struct TerminalLayout {
  Placement placement;
  // The terminal shows the screen: 80 columns and 24 rows at least (the
  // programs leave the 25th blank).
  bool fits = false;
};

// The screen centred on a terminal of columns x rows; at 24 rows its 25th row
// is cut off, and where it does not fit it stands at the top left.
TerminalLayout terminal_layout(int columns, int rows);

// The screen's cell of a report at a terminal cell (both from 1); nothing for
// a cell off the screen, or when the screen does not fit.
std::optional<MouseEvent> mouse_event_on_screen(const TerminalLayout& layout, MouseEvent event);

// Moves every mouse report among the codes onto the screen's cells and drops
// those that fall off it; keys stay as they are.
void place_mouse_reports(const TerminalLayout& layout, std::vector<int>& codes);
