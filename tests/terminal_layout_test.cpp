/*
 * Pins down where an 80 by 25 screen lies in a terminal of a given size, and what becomes of mouse
 * reports there. The tests ask terminal_layout for a layout, then compare its fields or hand it to
 * mouse_event_on_screen or place_mouse_reports. Those take the layout's origin off the terminal's
 * cells, which count from 1, and drop reports that miss the screen.
 */
#include <gtest/gtest.h>

#include "terminal_layout.h"

namespace {

struct LayoutCase {
  int columns, rows;
  bool fits;
  int origin_x, origin_y;
};

TEST(TerminalLayout, CentresTheScreenWhereItFits) {
  // Half the spare space goes before the screen, rounded down: 101x31 leaves 21 columns and 6 rows
  // over, so the origin is 10, 3. One row short still fits, as 80x24 shows.
  const LayoutCase cases[] = {{80, 25, true, 0, 0},  {80, 24, true, 0, 0},   {81, 26, true, 0, 0},
                              {100, 30, true, 10, 2}, {101, 31, true, 10, 3}, {79, 25, false, 0, 0},
                              {80, 23, false, 0, 0},  {200, 10, false, 0, 0}, {10, 40, false, 0, 7}};
  for (const LayoutCase& c : cases) {
    TerminalLayout layout = terminal_layout(c.columns, c.rows);
    EXPECT_EQ(layout.fits, c.fits) << c.columns << "x" << c.rows;
    EXPECT_EQ(layout.placement.width, c.columns);
    EXPECT_EQ(layout.placement.height, c.rows);
    EXPECT_EQ(layout.placement.origin_x, c.origin_x) << c.columns << "x" << c.rows;
    EXPECT_EQ(layout.placement.origin_y, c.origin_y) << c.columns << "x" << c.rows;
  }
}

struct ReportCase {
  const char* name;
  int columns, rows;
  int column, row;                     // the terminal's cell
  std::optional<std::pair<int, int>> cell;  // the screen's, if any
};

TEST(TerminalLayout, PlacesMouseReportsOnTheScreensCells) {
  const ReportCase cases[] = {
      {"exact size, first cell", 80, 25, 1, 1, std::pair{1, 1}},
      {"exact size, last cell", 80, 25, 80, 25, std::pair{80, 25}},
      {"exact size, beyond", 80, 25, 81, 25, std::nullopt},
      {"24 rows, last row shown", 80, 24, 10, 24, std::pair{10, 24}},
      {"centred, first cell", 100, 30, 11, 3, std::pair{1, 1}},
      {"centred, last cell", 100, 30, 90, 27, std::pair{80, 25}},
      {"centred, left of it", 100, 30, 10, 3, std::nullopt},
      {"centred, above it", 100, 30, 11, 2, std::nullopt},
      {"centred, right of it", 100, 30, 91, 10, std::nullopt},
      {"centred, below it", 100, 30, 20, 28, std::nullopt},
      {"too small", 79, 25, 5, 5, std::nullopt},
  };
  for (const ReportCase& c : cases) {
    TerminalLayout layout = terminal_layout(c.columns, c.rows);
    KeyModifiers shift{.shift = true};
    MouseEvent report{MouseAction::DRAG, MouseButton::RIGHT, c.column, c.row, shift};
    std::optional<MouseEvent> placed = mouse_event_on_screen(layout, report);
    // A mismatch has to end the test here, because c.cell is dereferenced below once placed is
    // known to hold a value.
    ASSERT_EQ(placed.has_value(), c.cell.has_value()) << c.name;
    if (!placed) continue;
    EXPECT_EQ(*placed, (MouseEvent{MouseAction::DRAG, MouseButton::RIGHT, c.cell->first, c.cell->second, shift}))
        << c.name;
  }
}

TEST(TerminalLayout, KeysStayAmongPlacedReports) {
  TerminalLayout layout = terminal_layout(100, 30);
  auto report = [](int column, int row) { return mouse_code({MouseAction::PRESS, MouseButton::LEFT, column, row}); };
  // With the origin at 10, 2 the report at 11, 3 becomes 1, 1, while 5, 5 lies left of the screen
  // and vanishes from the list. The 0 and 72 form one key and stay side by side.
  std::vector<int> codes = {'a', report(11, 3), report(5, 5), 0, 72, report(90, 27)};
  place_mouse_reports(layout, codes);
  EXPECT_EQ(codes, (std::vector<int>{'a', report(1, 1), 0, 72, report(80, 25)}));
}

}  // namespace
