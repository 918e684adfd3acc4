/*
 * Checks where a fixed or a terminal-filling screen is placed on terminals of various sizes, and
 * how mouse reports are carried from the terminal's cells to the screen's. Tables of sizes go
 * through the layout functions directly, and a shared helper builds layouts in the same way to
 * check reports, so a wrong origin shows up in both. One test drives an object that remembers the
 * latest size and a pending resize, where the order of calls matters.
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
  // The free space is halved and rounded down: 101 x 31 leaves 21 columns and 6 rows beside 80 x
  // 25, so the origin is 10, 3. A terminal of 24 rows fits too, with origin 0 and not a negative
  // one.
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

// Only the cell may change on the way, so action, button and modifiers are compared as well. A
// failed ASSERT returns from this function alone: the rest of its table is skipped and the calling
// test goes on.
void check_reports(TerminalLayout (*layout_of)(int, int), const std::vector<ReportCase>& cases) {
  for (const ReportCase& c : cases) {
    TerminalLayout layout = layout_of(c.columns, c.rows);
    KeyModifiers shift{.shift = true};
    MouseEvent report{MouseAction::DRAG, MouseButton::RIGHT, c.column, c.row, shift};
    std::optional<MouseEvent> placed = mouse_event_on_screen(layout, report);
    ASSERT_EQ(placed.has_value(), c.cell.has_value()) << c.name;
    if (!placed) continue;
    EXPECT_EQ(*placed, (MouseEvent{MouseAction::DRAG, MouseButton::RIGHT, c.cell->first, c.cell->second, shift}))
        << c.name;
  }
}

TEST(TerminalLayout, PlacesMouseReportsOnTheScreensCells) {
  // At 100 x 30 the origin is 10, 2 and reports count from one, so the screen takes up columns 11
  // to 90 and rows 3 to 27. The centred cases stand on both sides of these edges.
  check_reports(terminal_layout, {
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
  });
}

TEST(TerminalLayout, AWholeTerminalScreenFillsItFromItsTopLeft) {
  const LayoutCase cases[] = {{80, 25, true, 0, 0},  {80, 24, true, 0, 0},   {200, 60, true, 0, 0},
                              {79, 60, false, 0, 0}, {300, 23, false, 0, 0}};
  for (const LayoutCase& c : cases) {
    TerminalLayout layout = whole_terminal_layout(c.columns, c.rows);
    EXPECT_EQ(layout.fits, c.fits) << c.columns << "x" << c.rows;
    EXPECT_EQ(layout.screen, (ScreenSize{c.columns, c.rows}));
    EXPECT_EQ(layout.placement, (Placement{c.rows, c.columns, 0, 0}));
  }
  check_reports(whole_terminal_layout, {
      {"first cell", 200, 60, 1, 1, std::pair{1, 1}},
      {"last cell", 200, 60, 200, 60, std::pair{200, 60}},
      {"beyond the right", 200, 60, 201, 5, std::nullopt},
      {"beyond the bottom", 200, 60, 5, 61, std::nullopt},
      {"too small", 79, 60, 5, 5, std::nullopt},
  });
}

// In whole-terminal mode the screen takes each size the programs can be
// shown at, and the program is told once of each change; a size too small
// is not taken. Off, the screen stays 80 x 25, its size still followed.
TEST(TerminalLayout, WholeTerminalSizeFollowsTheTerminalWhereItFits) {
  WholeTerminalSize size;
  // A size followed while the mode is off is remembered, so switching on takes 120 x 40 at once,
  // and that first size is not told as a change.
  size.follow(120, 40);
  EXPECT_EQ(size.screen_size(), ScreenSize{});
  EXPECT_FALSE(size.take_resize());
  size.use(true);
  EXPECT_EQ(size.screen_size(), (ScreenSize{120, 40}));
  EXPECT_FALSE(size.take_resize());
  struct Step {
    int columns, rows;
    ScreenSize screen;
    bool told;
  };
  // 60 x 20 is too small and leaves the screen at 100 x 30, so the return to 100 x 30 is no change
  // either.
  const Step steps[] = {{100, 30, {100, 30}, true}, {100, 30, {100, 30}, false}, {60, 20, {100, 30}, false},
                        {100, 30, {100, 30}, false}, {80, 24, {80, 24}, true},   {81, 23, {80, 24}, false},
                        {300, 100, {300, 100}, true}};
  for (const Step& step : steps) {
    size.follow(step.columns, step.rows);
    EXPECT_EQ(size.screen_size(), step.screen) << step.columns << "x" << step.rows;
    EXPECT_EQ(size.take_resize(), step.told) << step.columns << "x" << step.rows;
    EXPECT_EQ(size.layout().fits, terminal_fits(step.columns, step.rows));
    EXPECT_EQ(size.layout().placement.width, step.columns);
  }
  // Two changes before the program looks are told once.
  size.follow(90, 30);
  size.follow(95, 30);
  EXPECT_TRUE(size.take_resize());
  EXPECT_FALSE(size.take_resize());
  size.use(false);
  EXPECT_EQ(size.screen_size(), ScreenSize{});
  EXPECT_EQ(size.layout().screen, ScreenSize{});
  // The last size followed has 95 columns, 15 more than the screen's 80, and half of that rounds
  // down to 7.
  EXPECT_EQ(size.layout().placement.origin_x, 7);
}

TEST(TerminalLayout, KeysStayAmongPlacedReports) {
  TerminalLayout layout = terminal_layout(100, 30);
  auto report = [](int column, int row) { return mouse_code({MouseAction::PRESS, MouseButton::LEFT, column, row}); };
  // Column 11 less 10 and row 3 less 2 give cell 1, 1. The report at column 5 lies left of the
  // screen and is removed, while 0 and 72 stay side by side.
  std::vector<int> codes = {'a', report(11, 3), report(5, 5), 0, 72, report(90, 27)};
  place_mouse_reports(layout, codes);
  EXPECT_EQ(codes, (std::vector<int>{'a', report(1, 1), 0, 72, report(80, 25)}));
}

}  // namespace
