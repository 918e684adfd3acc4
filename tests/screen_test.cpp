/*
 * Checks a text screen held in memory, where a cell pairs a character code with an attribute byte.
 * Text goes in through write_char, which keeps to the current window and wraps and scrolls there,
 * while put_cell addresses the whole screen and leaves window and cursor alone. Windows and cells
 * are given in screen coordinates from 1; goto_xy, where_x and where_y count from the window's own
 * corner, and cursor_column and cursor_row give the same cursor on the screen. The changed flag
 * stays up until a test lowers it, so the tests clear it just before the calls they watch.
 */
#include <gtest/gtest.h>

#include "screen.h"

namespace {

// Takes screen coordinates, not the window's, so a test can also look beside the window. Codes
// come back as raw bytes, control codes included.
std::string row_text(const Screen& s, int row, int from, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(s.cell(from + i, row).code);
  return text;
}

// The cast keeps a char above 127 a code from 128 to 255 where char is signed.
void write(Screen& s, std::string_view text) {
  for (char c : text) s.write_char(static_cast<std::uint8_t>(c));
}

TEST(Screen, WritesWrapAtTheWindowsRightEdgeAndScrollAtItsBottom) {
  Screen s;
  s.set_window(11, 5, 14, 6);  // 4 columns, 2 rows
  write(s, "abcdefgh");
  // The 8th character filled the last cell, so the window has scrolled once.
  EXPECT_EQ(row_text(s, 5, 11, 4), "efgh");
  EXPECT_EQ(row_text(s, 6, 11, 4), "    ");
  // Counted from the window's corner: column 1, row 2 is column 11, row 6 of the screen.
  EXPECT_EQ(s.where_x(), 1);
  EXPECT_EQ(s.where_y(), 2);
  // Nothing outside the window moved.
  EXPECT_EQ(s.cell(10, 5).code, ' ');
  EXPECT_EQ(s.cell(15, 5).code, ' ');
}

TEST(Screen, WriteLineScrollsOnlyAtTheBottom) {
  Screen s;
  s.set_window(1, 1, 80, 3);
  write(s, "one");
  s.write_line();
  write(s, "two");
  s.write_line();
  // The two line ends so far only moved the cursor down, to row 3. The next one finds it on the
  // window's last row, so it scrolls and "one" is lost.
  write(s, "six");
  s.write_line();
  EXPECT_EQ(row_text(s, 1, 1, 3), "two");
  EXPECT_EQ(row_text(s, 2, 1, 3), "six");
  EXPECT_EQ(row_text(s, 3, 1, 3), "   ");
  EXPECT_EQ(s.where_y(), 3);
}

TEST(Screen, ScrolledInRowTakesTheCurrentAttribute) {
  Screen s;
  s.set_window(1, 1, 10, 2);
  s.set_text_background(4);
  s.write_line();
  s.write_line();
  // Background 4 sits above the default foreground 7, giving 0x47. The first line end only moved
  // to row 2; the second scrolled, and the blank row it brought in was filled with this attribute.
  EXPECT_EQ(s.cell(1, 2).attr, 0x47);
}

TEST(Screen, GotoOutsideTheWindowIsIgnored) {
  Screen s;
  s.set_window(10, 10, 19, 14);
  s.goto_xy(3, 4);
  // The window is 10 columns by 5 rows, so 11 and 6 are the first column and row outside it. A
  // refused move must leave both coordinates as they were, not clamp them.
  for (auto [x, y] : {std::pair{0, 0}, {11, 1}, {1, 6}, {-1, 2}}) {
    s.goto_xy(x, y);
    EXPECT_EQ(s.where_x(), 3);
    EXPECT_EQ(s.where_y(), 4);
  }
  // The far corner is still inside: 10 + 10 - 1 is column 19 and 10 + 5 - 1 is row 14.
  s.goto_xy(10, 5);
  EXPECT_EQ(s.cursor_column(), 19);
  EXPECT_EQ(s.cursor_row(), 14);
}

TEST(Screen, InvalidWindowIsIgnoredAndValidOneHomesTheCursor) {
  Screen s;
  s.set_window(5, 5, 20, 20);
  s.goto_xy(4, 4);
  // In turn: left of the screen, past its right edge, right before left, bottom above top, and
  // below the last row. Each must leave the old window and the cursor in place.
  for (auto w : {Window{0, 1, 10, 10}, Window{1, 1, 81, 10}, Window{10, 1, 9, 10},
                 Window{1, 5, 10, 4}, Window{1, 1, 80, 26}}) {
    s.set_window(w.left, w.top, w.right, w.bottom);
    EXPECT_EQ(s.window().left, 5);
    EXPECT_EQ(s.where_x(), 4);
  }
  s.set_window(1, 1, 80, 25);
  EXPECT_EQ(s.where_x(), 1);
  EXPECT_EQ(s.where_y(), 1);
}

TEST(Screen, TextColourAboveFifteenBlinksInItsLowFourBits) {
  struct Case {
    int colour;
    std::uint8_t attr;
  };
  // Colour 28 is 16 + 12, so it gives blink (0x80) with colour 12, 0x8C. 256 has nothing in its
  // low four bits but is above 15, so it is black that blinks.
  for (Case c : {Case{14, 0x0E}, Case{16, 0x80}, Case{31, 0x8F}, Case{28, 0x8C}, Case{256, 0x80},
                 Case{0, 0x00}}) {
    Screen s;
    s.set_text_color(c.colour);
    EXPECT_EQ(s.attr(), c.attr) << c.colour;
  }
}

// Colour 30 leaves 0x8E, colour 14 with blink. Background 14 then keeps only 6 (14 - 8), which
// makes 0x80 + 0x60 + 0x0E = 0xEE. Each background replaces the one before, so 8 ends at 0x8E
// again.
TEST(Screen, BackgroundKeepsItsLowThreeBitsAndTheBlink) {
  Screen s;
  s.set_text_color(30);
  for (auto [background, attr] : {std::pair{14, 0xEE}, {15, 0xFE}, {3, 0xBE}, {8, 0x8E}}) {
    s.set_text_background(background);
    EXPECT_EQ(s.attr(), attr) << background;
  }
}

TEST(Screen, ControlCodesMoveTheCursorWithoutWriting) {
  Screen s;
  s.set_window(2, 2, 11, 4);
  write(s, "abc");
  s.write_char(8);
  EXPECT_EQ(s.where_x(), 3);
  // A line feed goes down and keeps the column; only code 13 returns to column 1.
  s.write_char(10);
  EXPECT_EQ(s.where_x(), 3);
  EXPECT_EQ(s.where_y(), 2);
  s.write_char(13);
  EXPECT_EQ(s.where_x(), 1);
  s.write_char(8);  // at column 1 it stays
  EXPECT_EQ(s.where_x(), 1);
  EXPECT_TRUE(s.write_char(7));
  EXPECT_EQ(s.where_x(), 1);
  // The backspace moved over the c without erasing it.
  EXPECT_EQ(row_text(s, 2, 2, 4), "abc ");
  EXPECT_EQ(row_text(s, 3, 2, 4), "    ");
  // Line feeds at the bottom scroll.
  s.write_char(10);
  s.write_char(10);
  EXPECT_EQ(row_text(s, 2, 2, 3), "   ");
  EXPECT_EQ(s.where_y(), 3);
}

TEST(Screen, PutGlyphShowsControlCodesAsGlyphs) {
  Screen s;
  for (std::uint8_t code : {7, 8, 10, 13}) s.put_glyph(code);
  EXPECT_EQ(row_text(s, 1, 1, 4), std::string("\x07\x08\x0a\x0d"));
  EXPECT_EQ(s.where_x(), 5);
}

TEST(Screen, ClearWindowFillsOnlyTheWindowInTheCurrentAttribute) {
  Screen s;
  write(s, "xxxxxxxxxx");
  s.set_window(3, 1, 5, 2);
  s.set_text_background(1);
  s.clear_window();
  EXPECT_EQ(row_text(s, 1, 1, 6), "xx   x");
  EXPECT_EQ(s.cell(3, 2).attr, 0x17);
  EXPECT_EQ(s.cell(6, 1).attr, 0x07);
}

TEST(Screen, PutCellWritesVideoMemoryAnywhereLeavingWindowCursorAndAttribute) {
  Screen s;
  s.set_window(11, 5, 14, 6);
  s.goto_xy(2, 2);
  s.set_text_color(14);
  // Lowered after the set-up, so that the check below speaks for put_cell alone.
  s.changed = false;
  // The last cell of the screen too, which writing text there would scroll.
  s.put_cell(80, 25, {0xDB, 0x9C});
  s.put_cell(1, 1, {'a', 0x1F});
  s.put_cell(0, 1, {'x', 0x1F});
  s.put_cell(81, 25, {'x', 0x1F});
  s.put_cell(1, 26, {'x', 0x1F});
  EXPECT_EQ(s.cell(80, 25), (ScreenCell{0xDB, 0x9C}));
  EXPECT_EQ(s.cell(1, 1), (ScreenCell{'a', 0x1F}));
  EXPECT_EQ(s.cell(1, 2).code, ' ');
  EXPECT_EQ(s.cell(80, 24).code, ' ');
  EXPECT_TRUE(s.changed);
  EXPECT_EQ(s.where_x(), 2);
  EXPECT_EQ(s.where_y(), 2);
  EXPECT_EQ(s.window().left, 11);
  EXPECT_EQ(s.attr(), 0x0E);
}

TEST(Screen, ModeIsCodePage852WithBlinkUntilSetAndAChangeShowsAgain) {
  Screen s;
  EXPECT_EQ(s.mode(), (ScreenMode{CodePage::CP852, false}));
  // Setting a value the mode already has must not raise the flag.
  s.changed = false;
  s.set_code_page(CodePage::CP852);
  s.set_ice_colours(false);
  EXPECT_FALSE(s.changed);
  s.set_code_page(CodePage::CP437);
  EXPECT_TRUE(s.changed);
  s.changed = false;
  s.set_ice_colours(true);
  EXPECT_TRUE(s.changed);
  EXPECT_EQ(s.mode(), (ScreenMode{CodePage::CP437, true}));
  // The cells stay as they are: only how they show changes.
  EXPECT_EQ(s.cell(1, 1), ScreenCell{});
  // 0x9C is 1001 1100 in bits. With iCE colours the upper four are the background, 9; without them
  // the top bit is blink and the other three give background 1.
  EXPECT_EQ(attr_background(0x9C, s.mode().ice_colours), 9);
  EXPECT_FALSE(attr_blink(0x9C, s.mode().ice_colours));
  EXPECT_EQ(attr_background(0x9C), 1);
  EXPECT_TRUE(attr_blink(0x9C));
}

// Every routine at sizes other than the description's: the window, wrapping
// and scrolling at the screen's own edges, writes beyond them ignored.
TEST(Screen, AnySizeWrapsScrollsAndClipsAtItsOwnEdges) {
  for (auto [columns, rows] : {std::pair{2, 1}, {3, 2}, {132, 60}, {300, 7}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    Screen s(columns, rows);
    EXPECT_EQ(s.columns(), columns);
    EXPECT_EQ(s.rows(), rows);
    EXPECT_EQ(s.window().right, columns);
    EXPECT_EQ(s.window().bottom, rows);
    // A whole screen and one more character: the top row scrolled away.
    for (int i = 0; i < columns * rows; ++i) s.write_char(static_cast<std::uint8_t>('a' + i % 26));
    s.write_char('#');
    EXPECT_EQ(s.cell(1, rows).code, '#');
    EXPECT_EQ(s.cell(columns, rows).code, ' ');
    if (rows > 1) {
      // The top row is now the former second row, whose first character had index columns: at 132
      // columns 132 % 26 is 2, a 'c'. With a single row the '#' stands there instead, hence the
      // condition.
      EXPECT_EQ(s.cell(1, 1).code, 'a' + columns % 26);
    }
    EXPECT_EQ(s.cursor_row(), rows);
    EXPECT_EQ(s.cursor_column(), 2);
    // Beyond its edges nothing is written and no window is taken.
    s.put_cell(columns + 1, 1, {'x', 0x1F});
    s.put_cell(1, rows + 1, {'x', 0x1F});
    s.set_window(1, 1, columns + 1, rows);
    s.set_window(1, 1, columns, rows + 1);
    EXPECT_EQ(s.window().right, columns);
    EXPECT_EQ(s.window().bottom, rows);
    s.put_cell(columns, rows, {'z', 0x1F});
    EXPECT_EQ(s.cell(columns, rows), (ScreenCell{'z', 0x1F}));
    // A window at the far corner.
    s.set_window(columns, rows, columns, rows);
    s.clear_window();
    EXPECT_EQ(s.cell(columns, rows), (ScreenCell{' ', 0x07}));
  }
}

// The smallest screen: a character written into its one cell scrolls away,
// as in the last cell of any screen; video memory keeps it.
TEST(Screen, OneCellScreen) {
  Screen s(1, 1);
  s.write_char('a');
  EXPECT_EQ(s.cell(1, 1).code, ' ');
  s.put_cell(1, 1, {'b', 0x1F});
  s.put_cell(2, 1, {'x', 0x1F});
  EXPECT_EQ(s.cell(1, 1), (ScreenCell{'b', 0x1F}));
  EXPECT_EQ(s.cursor_column(), 1);
}

TEST(Screen, ResizeBlanksEveryCellAndTakesTheWholeScreenAsWindow) {
  Screen s;
  s.set_window(2, 2, 30, 20);
  write(s, "abc");
  // Makes the blanks of the new size tell apart from the default 0x07: they must take the current
  // attribute.
  s.set_text_background(1);
  s.changed = false;
  s.resize(120, 40);
  EXPECT_TRUE(s.changed);
  EXPECT_EQ(s.size(), (ScreenSize{120, 40}));
  EXPECT_EQ(s.window().left, 1);
  EXPECT_EQ(s.window().top, 1);
  EXPECT_EQ(s.window().right, 120);
  EXPECT_EQ(s.window().bottom, 40);
  EXPECT_EQ(s.cursor_column(), 1);
  EXPECT_EQ(s.cursor_row(), 1);
  for (int row = 1; row <= 40; ++row)
    for (int column = 1; column <= 120; ++column)
      ASSERT_EQ(s.cell(column, row), (ScreenCell{' ', 0x17})) << column << "," << row;
  // The attribute and the mode stay.
  EXPECT_EQ(s.attr(), 0x17);
  // A size below 1 is raised to 1, each direction by itself.
  s.resize(0, -3);
  EXPECT_EQ(s.size(), (ScreenSize{1, 1}));
}

}  // namespace
