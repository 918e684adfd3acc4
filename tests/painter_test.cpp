// The bytes the painter sends for a change of screen, with made-up
// capabilities that show what was asked for, and with real terminfo entries.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "painter.h"

#include <curses.h>
#include <term.h>

namespace {

// The strings are readable tokens instead of escape codes, so an expected value spells out which
// capability was used and with what number. MadeUpTerminal below parses these same tokens: a new
// one added here has to be understood there too.
TerminalCapabilities made_up_capabilities(ColourDepth depth, bool xenl) {
  TerminalCapabilities c;
  // Without the %i that real entries carry, the row and column come out counted from 0: a cell put
  // at column 10, row 3 is addressed as <2,9>.
  c.cup = "<%p1%d,%p2%d>";
  c.sgr0 = "<0>";
  c.setaf = "<f%p1%d>";
  c.setab = "<b%p1%d>";
  c.bold = "<B>";
  c.blink = "<K>";
  c.civis = "<hide>";
  c.cnorm = "<show>";
  c.clear = "<clr>";
  c.xenl = xenl;
  c.depth = depth;
  return c;
}

// Printable ASCII as itself, everything else as its number in braces, in
// brackets for code page 437.
CodePageGlyphs readable_glyphs() {
  CodePageGlyphs glyphs;
  for (int code = 0; code < 256; ++code) {
    // Code 32 fails the test here and first becomes {32} and [32]; the line after the loop gives
    // it back its blank.
    bool ascii = code > 32 && code < 127;
    glyphs.cp852[code] = ascii ? std::string(1, static_cast<char>(code)) : "{" + std::to_string(code) + "}";
    glyphs.cp437[code] = ascii ? std::string(1, static_cast<char>(code)) : "[" + std::to_string(code) + "]";
  }
  // Blank cells have to come out as real spaces in both pages, because the expected strings write
  // runs of them as spaces.
  glyphs.cp852[' '] = glyphs.cp437[' '] = " ";
  return glyphs;
}

// One cell in an attribute; the cursor goes back where it stood.
void put(Screen& s, int column, int row, char code, std::uint8_t attr) {
  // Writing the glyph moves the screen's cursor, and a moved cursor would add a move of its own to
  // the expected bytes.
  int x = s.where_x(), y = s.where_y();
  s.goto_xy(column, row);
  // The colour call takes bit 7 of the attribute as 16 on top of the four colour bits: 0x8C goes
  // in as 12 + 16 = 28. The same bit gets set when iCE colours are on, where it means a bright
  // background, so attributes such as 0x9C can be put in either mode.
  s.set_text_color((attr & 15) | (attr_blink(attr) ? 16 : 0));
  s.set_text_background(attr_background(attr));
  s.put_glyph(static_cast<std::uint8_t>(code));
  s.goto_xy(x, y);
}

// The order is height, width, then the column and the row of the screen's top left corner.
// Placement{30, 100, 10, 2} thus puts cell 1,1 at <2,10>.
constexpr Placement WHOLE{25, 80, 0, 0};

// One change of screen. Both functions work on a fresh Screen, so whatever the second screen
// should share with the first, its mode included, must be set up again in after.
struct PaintCase {
  const char* name;
  ColourDepth depth;
  bool xenl;
  Placement placement;
  void (*before)(Screen&);
  void (*after)(Screen&);
  // The bytes of the second paint alone; those of the first are thrown away.
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the struct's raw bytes.
void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }

void nothing(Screen&) {}

// The first paint leaves the pen at <f7><b0>, the attribute 0x07 of blank cells, and the cursor at
// <0,0>. A case therefore shows just the parts of the pen that differ from that. PC colour numbers
// turn into terminal ones by exchanging bits 0 and 2: 14 becomes 11, 12 becomes 9, 1 becomes 4.
const PaintCase PAINT_CASES[] = {
    {"one cell in a new colour, then the cursor back", ColourDepth::COLOURS_16, false, WHOLE, nothing,
     [](Screen& s) { put(s, 10, 3, 'A', 0x0E); }, "<2,9><f11>A<0,0>"},
    {"nothing changed, nothing sent", ColourDepth::COLOURS_16, false, WHOLE,
     [](Screen& s) { put(s, 10, 3, 'A', 0x0E); }, [](Screen& s) { put(s, 10, 3, 'A', 0x0E); }, ""},
    {"a blinking cell, then a steady one: the blink is reset", ColourDepth::COLOURS_16, false, WHOLE, nothing,
     [](Screen& s) {
       // No capability ends blinking by itself, so the steady cell after this one needs <0>. That
       // also drops both colours, which is why <f9> and <b0> follow it although neither has
       // changed.
       put(s, 5, 2, 'X', ATTR_BLINK | 0x0C);
       put(s, 6, 2, 'Y', 0x0C);
     },
     "<1,4><K><f9>X<0><f9><b0>Y<0,0>"},
    {"the bright half on 8 colours is bold, and bold ends with a reset", ColourDepth::COLOURS_8, false, WHOLE,
     nothing,
     [](Screen& s) {
       // Colour 15 on 8 colours is 7 with bold. The pen is at 7 already, so <B> is enough here,
       // and the way back to plain 7 costs a reset and both colours.
       put(s, 1, 1, 'B', 0x0F);
       put(s, 2, 1, 'n', 0x07);
     },
     "<B>B<0><f7><b0>n<0,0>"},
    {"the same colour numbers on 16 colours need no bold", ColourDepth::COLOURS_16, false, WHOLE, nothing,
     [](Screen& s) {
       // With 16 colours the bright half has numbers of its own, so going from 15 to 7 is a plain
       // colour change without a reset.
       put(s, 1, 1, 'B', 0x0F);
       put(s, 2, 1, 'n', 0x07);
     },
     "<f15>B<f7>n<0,0>"},
    {"a background on 256 colours", ColourDepth::COLOURS_256, false, WHOLE, nothing,
     [](Screen& s) { put(s, 3, 1, 'c', 0x1E); }, "  <f227><b19>c<0,0>"},
    {"the terminal's last cell is left alone without the late wrap", ColourDepth::COLOURS_16, false,
     Placement{24, 80, 0, 0}, nothing, [](Screen& s) { put(s, 80, 24, 'Z', 0x07); }, ""},
    {"the terminal's last cell is written with the late wrap", ColourDepth::COLOURS_16, true,
     Placement{24, 80, 0, 0}, nothing, [](Screen& s) { put(s, 80, 24, 'Z', 0x07); }, "<23,79>Z<0,0>"},
    {"after the right margin the cursor is moved, never assumed", ColourDepth::COLOURS_16, true, WHOLE,
     nothing,
     [](Screen& s) {
       // A glyph in the last column leaves the cursor either wrapped or waiting to wrap, depending
       // on the terminal. The next cell is first in its row, yet it still gets its own move,
       // <3,0>.
       put(s, 80, 3, 'R', 0x07);
       put(s, 1, 4, 'L', 0x07);
     },
     "<2,79>R<3,0>L<0,0>"},
    {"a short gap in the same pen is written over", ColourDepth::COLOURS_16, false, WHOLE, nothing,
     [](Screen& s) {
       // Two unchanged blanks lie on each side of this cell, before it from the margin and after
       // it up to column 6. Writing two spaces is shorter than a token such as <0,5>.
       put(s, 3, 1, 'a', 0x07);
       put(s, 6, 1, 'b', 0x07);
     },
     "  a  b<0,0>"},
    {"a gap in another pen is moved over", ColourDepth::COLOURS_16, false, WHOLE,
     [](Screen& s) { put(s, 4, 1, '-', 0x02); },
     [](Screen& s) {
       // The same cell stands in the first screen too, so it is unchanged. Writing over it would
       // need colour 2 and then 7 again, so the painter jumps to <0,5>.
       put(s, 4, 1, '-', 0x02);
       put(s, 3, 1, 'a', 0x07);
       put(s, 6, 1, 'b', 0x07);
     },
     "  a<0,5>b<0,0>"},
    {"a long gap is moved over", ColourDepth::COLOURS_16, false, WHOLE, nothing,
     [](Screen& s) {
       // Columns 4 to 8 make a gap of five cells, and here the move is chosen over the spaces.
       put(s, 3, 1, 'a', 0x07);
       put(s, 9, 1, 'b', 0x07);
     },
     "  a<0,8>b<0,0>"},
    {"the screen centred in a larger terminal", ColourDepth::COLOURS_16, false, Placement{30, 100, 10, 2},
     nothing, [](Screen& s) { put(s, 1, 1, 'q', 0x07); }, "q<2,10>"},
    {"the cursor moves alone", ColourDepth::COLOURS_16, false, WHOLE, nothing,
     [](Screen& s) { s.goto_xy(7, 12); }, "<11,6>"},
    {"the cursor below the terminal is hidden", ColourDepth::COLOURS_16, false, Placement{24, 80, 0, 0},
     nothing, [](Screen& s) { s.goto_xy(1, 25); }, "<hide>"},
    {"the cursor back on the terminal is shown", ColourDepth::COLOURS_16, false, Placement{24, 80, 0, 0},
     [](Screen& s) { s.goto_xy(1, 25); }, [](Screen& s) { s.goto_xy(2, 3); }, "<2,1><show>"},
    {"24-bit colours go in SGR's RGB form", ColourDepth::COLOURS_24BIT, false, WHOLE, nothing,
     [](Screen& s) { put(s, 10, 3, 'A', 0x16); }, "<2,9>\033[38;2;170;85;0m\033[48;2;0;0;170mA<0,0>"},
    {"24 bits: after a blink the black is sent again", ColourDepth::COLOURS_24BIT, false, WHOLE, nothing,
     [](Screen& s) {
       // A reset brings back the terminal's own default background, which need not be black. The
       // black in 48;2;0;0;0 must therefore be sent after it, though before the reset it was
       // already in the pen.
       put(s, 5, 2, 'X', ATTR_BLINK | 0x0C);
       put(s, 6, 2, 'Y', 0x0C);
     },
     "<1,4><K>\033[38;2;255;85;85mX<0>\033[38;2;255;85;85m\033[48;2;0;0;0mY<0,0>"},
    {"control codes show as their glyphs", ColourDepth::COLOURS_16, false, WHOLE, nothing,
     [](Screen& s) { put(s, 2, 1, 27, 0x07); }, " {27}<0,0>"},
    {"iCE colours on 16 colours: bit 7 is a bright background, never blink", ColourDepth::COLOURS_16, false,
     WHOLE, [](Screen& s) { s.set_ice_colours(true); },
     [](Screen& s) {
       // The mode must match the first screen's, or the paint would count as a change of mode and
       // send the whole screen again.
       s.set_ice_colours(true);
       // Bit 7 and background 1 make background 9, which is 12 in the terminal's order. Foreground
       // 12 becomes 9, and no <K> may appear.
       put(s, 5, 2, 'X', 0x9C);
     },
     "<1,4><f9><b12>X<0,0>"},
    {"iCE colours on 8 colours: a bright background as the same colour dark", ColourDepth::COLOURS_8, false, WHOLE,
     [](Screen& s) { s.set_ice_colours(true); },
     [](Screen& s) {
       // Backgrounds 14, 12 and 9 lose their bright bit and become 6, 4 and 1, in the terminal's
       // order 3, 1 and 4. Bold could not help here, since it brightens the foreground.
       s.set_ice_colours(true);
       put(s, 1, 1, 'a', 0xE0);
       put(s, 2, 1, 'b', 0xC0);
       put(s, 3, 1, 'c', 0x90);
     },
     "<f0><b3>a<b1>b<b4>c<0,0>"},
    {"iCE colours on 256 colours", ColourDepth::COLOURS_256, false, WHOLE,
     [](Screen& s) { s.set_ice_colours(true); },
     [](Screen& s) {
       // Background 9 is palette entry 63, while the dark background 1 in the earlier 256-colour
       // case is 19.
       s.set_ice_colours(true);
       put(s, 3, 1, 'c', 0x9E);
     },
     "  <f227><b63>c<0,0>"},
    {"iCE colours at 24 bits", ColourDepth::COLOURS_24BIT, false, WHOLE, [](Screen& s) { s.set_ice_colours(true); },
     [](Screen& s) {
       // 0xF6 splits into background 15, sent as 255;255;255, and foreground 6, whose green is
       // halved to 85 to make brown.
       s.set_ice_colours(true);
       put(s, 10, 3, 'A', 0xF6);
     },
     "<2,9>\033[38;2;170;85;0m\033[48;2;255;255;255mA<0,0>"},
    {"code page 437 shows its own glyphs", ColourDepth::COLOURS_16, false, WHOLE,
     [](Screen& s) { s.set_code_page(CodePage::CP437); },
     [](Screen& s) {
       s.set_code_page(CodePage::CP437);
       // 0xDD is 221; the square brackets show that the glyph came from the table of code page
       // 437.
       put(s, 2, 1, static_cast<char>(0xDD), 0x07);
     },
     " [221]<0,0>"},
};

class PainterBytes : public ::testing::TestWithParam<PaintCase> {};

// Paints two screens with one painter and compares the bytes of the second paint. The painter
// remembers what it has put on the terminal, and that memory is what the test is about.
TEST_P(PainterBytes, OnlyWhatChanged) {
  const PaintCase& c = GetParam();
  Painter painter(made_up_capabilities(c.depth, c.xenl), readable_glyphs());
  Screen before;
  c.before(before);
  std::string out;
  painter.paint(before, c.placement, out);
  Screen after;
  c.after(after);
  // paint appends to the string it is given, so the first screen's bytes have to go before the
  // second paint.
  out.clear();
  painter.paint(after, c.placement, out);
  EXPECT_EQ(out, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Changes, PainterBytes, ::testing::ValuesIn(PAINT_CASES),
                         [](const ::testing::TestParamInfo<PaintCase>& info) {
                           std::string name;
                           // Test names may hold just letters, digits and underscores, so spaces
                           // and punctuation are dropped. Two case names must still differ after
                           // that, because GoogleTest refuses duplicates.
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// A new painter knows nothing of the terminal, so blank cells are sent as well, and a move begins
// each row because the cursor is not trusted after the right margin.
TEST(Painter, TheFirstPaintWritesEveryCellARowAtATime) {
  Painter painter(made_up_capabilities(ColourDepth::COLOURS_16, true), readable_glyphs());
  Screen s;
  put(s, 1, 1, 'a', 0x1F);
  std::string out;
  painter.paint(s, WHOLE, out);
  // The first row is the move, the one coloured cell, the pen of blank cells and the 79 blanks
  // that remain. The pen then stays the same down to the last row, so no colour appears again.
  std::string expected = "<0,0><f15><b4>a<f7><b0>" + std::string(SCREEN_COLUMNS - 1, ' ');
  for (int row = 1; row < SCREEN_ROWS; ++row)
    expected += "<" + std::to_string(row) + ",0>" + std::string(SCREEN_COLUMNS, ' ');
  EXPECT_EQ(out, expected + "<0,0>");
}

// clear_terminal has to forget the cells, the pen and the cursor's visibility together; any of
// them remembered would make the second paint shorter than the first.
TEST(Painter, AfterAClearEverythingIsSentAgain) {
  Painter painter(made_up_capabilities(ColourDepth::COLOURS_16, true), readable_glyphs());
  Screen s;
  s.goto_xy(1, 25);
  std::string first, again;
  Placement short_terminal{24, 80, 0, 0};
  painter.paint(s, short_terminal, first);
  // The clear and the paint go into one string, so the comparison also fixes their order: reset,
  // clear, then the full paint.
  painter.clear_terminal(again);
  painter.paint(s, short_terminal, again);
  // The cursor may have been shown meanwhile: it is hidden again.
  EXPECT_EQ(again, "<0><clr>" + first);
  EXPECT_TRUE(first.ends_with("<hide>"));
}

// Code page and iCE colours change how a cell looks without changing its bytes. Comparing cells
// alone would send nothing, so the painter must take the mode into account too.
TEST(Painter, AnotherModeRepaintsEveryCellInIt) {
  Painter painter(made_up_capabilities(ColourDepth::COLOURS_16, true), readable_glyphs());
  Screen s;
  // Without iCE colours 0x9C is a blinking 12 on 1, that is <K><f9><b4>. With them it is 12 on 9,
  // <f9><b12>, and no reset is needed to leave it.
  put(s, 1, 1, static_cast<char>(0xB0), 0x9C);
  std::string before, code_page, ice;
  painter.paint(s, WHOLE, before);
  s.set_code_page(CodePage::CP437);
  painter.paint(s, WHOLE, code_page);
  // The rest of the picture after the first cell: 79 blanks, then every other row with its move.
  // It is the same in all four paints.
  std::string rest = std::string(SCREEN_COLUMNS - 1, ' ');
  for (int row = 1; row < SCREEN_ROWS; ++row) rest += "<" + std::to_string(row) + ",0>" + std::string(SCREEN_COLUMNS, ' ');
  // The pen stays known: only the glyphs change.
  EXPECT_EQ(before, "<0,0><K><f9><b4>{176}<0><f7><b0>" + rest + "<0,0>");
  EXPECT_EQ(code_page, "<K><f9><b4>[176]<0><f7><b0>" + rest + "<0,0>");
  s.set_ice_colours(true);
  painter.paint(s, WHOLE, ice);
  EXPECT_EQ(ice, "<f9><b12>[176]<f7><b0>" + rest + "<0,0>");
  // Both parts of the mode go back before one paint, and the result is a single repaint.
  s.set_code_page(CodePage::CP852);
  s.set_ice_colours(false);
  std::string back;
  painter.paint(s, WHOLE, back);
  EXPECT_EQ(back, "<K><f9><b4>{176}<0><f7><b0>" + rest + "<0,0>");
}

TEST(Painter, AScreenOfAnotherSizeIsPaintedWholeAndAgainWhenItsSizeChanges) {
  Painter painter(made_up_capabilities(ColourDepth::COLOURS_16, true), readable_glyphs());
  Screen s(3, 2);
  // Column and row come first, then the code and the attribute; this is the last cell of a screen
  // 3 wide and 2 high.
  s.put_cell(3, 2, {'a', 0x1F});
  std::string first, same, resized;
  painter.paint(s, Placement{2, 3, 0, 0}, first);
  EXPECT_EQ(first, "<0,0><f7><b0>   <1,0>  <f15><b4>a<0,0>");
  painter.paint(s, Placement{2, 3, 0, 0}, same);
  EXPECT_EQ(same, "");
  // The same number of cells in another shape is another screen.
  Screen other(2, 3);
  // Both screens have six cells, so comparing the number of cells would miss the change of shape.
  // The cursor is known to be at <0,0>, so no move comes first.
  painter.paint(other, Placement{3, 2, 0, 0}, resized);
  EXPECT_EQ(resized, "<f7><b0>  <1,0>  <2,0>  <0,0>");
}

TEST(Painter, CellsAndCursorBeyondTheTerminalAreLeftOut) {
  Painter painter(made_up_capabilities(ColourDepth::COLOURS_16, true), readable_glyphs());
  const Placement terminal{40, 100, 0, 0};
  Screen s(132, 50);
  std::string first, out;
  painter.paint(s, terminal, first);
  // Counted from 0, the last row of the terminal is 39 and the last column 99, so a move to 40 or
  // 100 would lie outside it.
  EXPECT_EQ(first.find("<40,"), std::string::npos);
  EXPECT_EQ(first.find(",100>"), std::string::npos);
  // This cell is one column too far right and the next one a row too low; the third sits exactly
  // in the terminal's corner and is the one that gets sent.
  put(s, 101, 1, 'z', 0x1F);
  put(s, 1, 41, 'w', 0x1F);
  put(s, 100, 40, 'y', 0x1F);
  painter.paint(s, terminal, out);
  EXPECT_EQ(out, "<39,99><f15><b4>y<0,0>");
  out.clear();
  s.goto_xy(101, 1);
  painter.paint(s, terminal, out);
  EXPECT_EQ(out, "<hide>");
  out.clear();
  // The cursor is moved before it is shown, so it does not flash at its old place.
  s.goto_xy(100, 40);
  painter.paint(s, terminal, out);
  EXPECT_EQ(out, "<39,99><show>");
}

TEST(Painter, TextGoesAtItsPlaceAndLeavesTheCursorUnknown) {
  Painter painter(made_up_capabilities(ColourDepth::COLOURS_16, true), readable_glyphs());
  Screen s;
  std::string out;
  painter.paint(s, WHOLE, out);
  out.clear();
  // Row and column count from 0 here, unlike the screen's own coordinates.
  painter.write_text_at(3, 0, "notice", out);
  painter.paint(s, WHOLE, out);
  // The screen has not changed, yet the cursor is placed again because the text moved it. The
  // cells under the text are not sent again.
  EXPECT_EQ(out, "<3,0>notice<0,0>");
}

// A terminal that takes the made-up capabilities, for checking what a run of
// paints leaves on it. Glyphs are "{code}".
class MadeUpTerminal {
 public:
  // The colours and effects the next glyph will take. The defaulted comparison lets the test check
  // a whole pen at once.
  struct Pen {
    int foreground = -1, background = -1;  // -1: the terminal's default
    bool bold = false, blink = false;
    bool operator==(const Pen&) const = default;
  };
  struct Cell {
    int code = -1;  // -1: not known
    Pen pen;
  };

  // The cells start as not known, so one that the painter wrongly skips on its first paint shows
  // up as code -1.
  MadeUpTerminal(int height, int width, bool xenl)
      : height_(height), width_(width), xenl_(xenl), cells_(height * width) {}

  // Takes bytes; false, with why, when they do what no painter should.
  bool take(const std::string& bytes, std::string& why) {
    for (std::size_t pos = 0; pos < bytes.size();) {
      std::size_t end;
      // At 24 bits the painter writes the colour sequences itself, without a capability, so they
      // arrive as real escape codes among the made-up tokens.
      if (bytes.compare(pos, 2, "\033[") == 0) {
        end = bytes.find('m', pos);
        int r = 0, g = 0, b = 0, which = 0;
        // Red, green and blue are packed into one number, as in 170, 85, 0 giving 0xAA5500. It has
        // to match the number terminal_colour gives at this depth, which the test compares it
        // with.
        std::sscanf(bytes.c_str() + pos, "\033[%d;2;%d;%d;%dm", &which, &r, &g, &b);
        (which == 38 ? pen_.foreground : pen_.background) = r << 16 | g << 8 | b;
      } else if (bytes[pos] == '<') {
        end = bytes.find('>', pos);
        std::string token = bytes.substr(pos + 1, end - pos - 1);
        if (token == "0") {
          pen_ = Pen{};
        } else if (token == "B") {
          pen_.bold = true;
        } else if (token == "K") {
          pen_.blink = true;
        } else if (token == "clr") {
          // Cleared cells count as unknown, not blank, so a painter that relied on the clear to
          // draw its blanks would fail. The pen is left as it was.
          for (Cell& cell : cells_) cell = Cell{};
          row_ = column_ = 0;
        } else if (token == "hide" || token == "show") {
          cursor_shown_ = token == "show";
        } else if (token[0] == 'f' || token[0] == 'b') {
          (token[0] == 'f' ? pen_.foreground : pen_.background) = std::atoi(token.c_str() + 1);
        } else {
          // Whatever is no other token is taken as a cursor move, row first, counted from 0.
          std::sscanf(token.c_str(), "%d,%d", &row_, &column_);
        }
      } else if (bytes[pos] == '{') {
        end = bytes.find('}', pos);
        // On a terminal with the late wrap, column_ may equal width_ after the last glyph in a
        // row. A move must come before the next glyph.
        if (column_ >= width_) return (why = "a glyph written past the right margin"), false;
        if (!xenl_ && row_ == height_ - 1 && column_ == width_ - 1)
          return (why = "the last cell written on a terminal that would scroll"), false;
        cells_[row_ * width_ + column_] = {std::atoi(bytes.c_str() + pos + 1), pen_};
        // Without the late wrap the cursor goes to the next row at once. With it the column stays
        // at width_, which stands for the wrap still waiting.
        if (++column_ == width_ && !xenl_) {
          column_ = 0;
          ++row_;
        }
      } else {
        // Blanks must come as {32}, so even a plain space ends up here.
        return (why = "a stray byte at " + std::to_string(pos)), false;
      }
      pos = end + 1;
    }
    return true;
  }

  const Cell& cell(int row, int column) const { return cells_[row * width_ + column]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursor_shown() const { return cursor_shown_; }

 private:
  int height_, width_;
  bool xenl_;
  std::vector<Cell> cells_;
  Pen pen_;
  int row_ = 0, column_ = 0;
  bool cursor_shown_ = true;
};

// Code page 437's glyphs numbered from 256 on.
CodePageGlyphs numbered_glyphs() {
  // The two pages share no number, so a cell drawn from the wrong table is noticed: code 176 is
  // {176} in one and {432} in the other.
  CodePageGlyphs glyphs;
  for (int code = 0; code < 256; ++code) {
    glyphs.cp852[code] = "{" + std::to_string(code) + "}";
    glyphs.cp437[code] = "{" + std::to_string(256 + code) + "}";
  }
  return glyphs;
}

// Random changes go through one painter and one made-up terminal per setup, and after each round
// the terminal must match what the screen says. Since both keep their state between rounds, a
// wrong guess about pen, cursor or cells shows up at the latest when it matters.
TEST(Painter, AnyRunOfChangesLeavesTheTerminalShowingTheScreen) {
  struct Terminal {
    ColourDepth depth;
    bool xenl;
    Placement placement;
  };
  // 0x07 stands twice so that plain cells come up more often. 0x8C and 0x0C differ in bit 7 alone,
  // which tests leaving blink, or a bright background under iCE colours.
  const std::uint8_t ATTRS[] = {0x07, 0x07, 0x0F, 0x1E, 0x8C, 0x0C, 0x70, 0xF9};
  for (Terminal t : {Terminal{ColourDepth::COLOURS_16, false, WHOLE}, Terminal{ColourDepth::COLOURS_8, true, WHOLE},
                     Terminal{ColourDepth::COLOURS_256, false, Placement{24, 80, 0, 0}},
                     Terminal{ColourDepth::COLOURS_24BIT, true, Placement{30, 100, 10, 2}}}) {
    // The seed depends on the setup alone, so a failing round comes back when the same build is
    // run again.
    std::mt19937 random(static_cast<unsigned>(t.depth) * 7 + t.xenl);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Painter painter(made_up_capabilities(t.depth, t.xenl), numbered_glyphs());
    MadeUpTerminal terminal(t.placement.height, t.placement.width, t.xenl);
    Screen s;
    // On the terminal of 24 rows the screen's row 25 is not there to be checked.
    int visible_rows = std::min(SCREEN_ROWS, t.placement.height);
    for (int round = 0; round < 300; ++round) {
      if (below(20) == 0) s.set_code_page(below(2) ? CodePage::CP437 : CodePage::CP852);
      if (below(20) == 0) s.set_ice_colours(below(2));
      bool ice = s.mode().ice_colours;
      int code_page_base = s.mode().code_page == CodePage::CP437 ? 256 : 0;
      // A quarter of the rounds change up to 200 cells, the others 0 to 11, so both crowded rows
      // and long gaps occur.
      int changes = below(4) == 0 ? 200 : below(12);
      for (int i = 0; i < changes; ++i)
        put(s, 1 + below(SCREEN_COLUMNS), 1 + below(SCREEN_ROWS), static_cast<char>(below(4) == 0 ? below(256) : 'a' + below(3)),
            ATTRS[below(8)]);
      // One time in six the cursor is sent to the last row, which on the 24-row terminal must hide
      // it.
      s.goto_xy(1 + below(SCREEN_COLUMNS), below(6) == 0 ? SCREEN_ROWS : 1 + below(SCREEN_ROWS));
      std::string out, why;
      if (below(30) == 0) painter.clear_terminal(out);
      painter.paint(s, t.placement, out);
      // Bytes that break a rule of the terminal end the test here, before its cells are compared.
      ASSERT_TRUE(terminal.take(out, why)) << why << " in round " << round;
      for (int row = 1; row <= visible_rows; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
          // Screen coordinates count from 1 and the terminal's from 0: with the origin at 10,2 the
          // cell 1,1 is looked up at row 2, column 10.
          int y = t.placement.origin_y + row - 1, x = t.placement.origin_x + column - 1;
          // The painter leaves this cell alone where writing it would scroll the terminal, so its
          // contents say nothing.
          if (!t.xenl && y == t.placement.height - 1 && x == t.placement.width - 1) continue;
          const ScreenCell& cell = s.cell(column, row);
          TerminalColour foreground = terminal_colour(attr_foreground(cell.attr), t.depth);
          MadeUpTerminal::Pen pen{foreground.number,
                                  terminal_background(attr_background(cell.attr, ice), t.depth).number,
                                  foreground.bold, attr_blink(cell.attr, ice)};
          if (terminal.cell(y, x).code != code_page_base + cell.code || !(terminal.cell(y, x).pen == pen))
            FAIL() << "cell " << column << "," << row << " in round " << round;
        }
      bool on_screen = s.cursor_row() <= visible_rows;
      ASSERT_EQ(terminal.cursor_shown(), on_screen) << round;
      // A hidden cursor may stand anywhere, so its position is checked just while it is shown.
      if (on_screen) {
        EXPECT_EQ(terminal.row(), t.placement.origin_y + s.cursor_row() - 1) << round;
        EXPECT_EQ(terminal.column(), t.placement.origin_x + s.cursor_column() - 1) << round;
      }
    }
  }
}

TEST(ColourTextLines, ColourChangesAndAResetEndingEachLine) {
  Screen s;
  put(s, 1, 1, 'a', 0x1E);
  put(s, 2, 1, 'b', 0x1E);
  put(s, 3, 1, 'c', 0x8C);
  put(s, 2, 2, 'd', 0x07);
  GlyphTable glyphs = readable_glyphs().cp852;
  // Cells a and b share one sequence because their attribute is the same. Each sequence starts
  // with 0, so it does not depend on the one before. Bright colours are 90 and up: 14 becomes 11,
  // sent as 93.
  EXPECT_EQ(colour_text_lines(cells_of_screen(s, Window{1, 1, 3, 2}), ColourDepth::COLOURS_16, glyphs),
            "\033[0;93;44mab\033[0;5;91;40mc\033[0m\n"
            "\033[0;37;40m d \033[0m\n");
  EXPECT_EQ(colour_text_lines(cells_of_screen(s, Window{2, 2, 2, 2}), ColourDepth::COLOURS_8, glyphs), "\033[0;37;40md\033[0m\n");
  EXPECT_EQ(colour_text_lines(cells_of_screen(s, Window{3, 1, 3, 1}), ColourDepth::COLOURS_256, glyphs, "\r\n"),
            "\033[0;5;38;5;203;48;5;16mc\033[0m\r\n");
  EXPECT_EQ(colour_text_lines(cells_of_screen(s, Window{1, 1, 2, 1}), ColourDepth::COLOURS_24BIT, glyphs),
            "\033[0;38;2;255;255;85;48;2;0;0;170mab\033[0m\n");
  EXPECT_EQ(colour_text_lines(cells_of_screen(s, Window{80, 25, 80, 25}), ColourDepth::COLOURS_16, utf8_glyph_table()),
            "\033[0;37;40m \033[0m\n");
  // With iCE colours bit 7 is a bright background.
  s.set_ice_colours(true);
  // 0x8C now means foreground 12 on background 8, so the 5 for blink is gone and the background is
  // 100.
  EXPECT_EQ(colour_text_lines(cells_of_screen(s, Window{3, 1, 3, 1}), ColourDepth::COLOURS_16,
                              utf8_glyph_table(CodePage::CP437)),
            "\033[0;91;100mc\033[0m\n");
}

// Real entries whose capabilities carry padding: it is honoured, never shown.
class PaddedTerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(PaddedTerminal, PaddingNeverReachesTheBytes) {
  int status = 0;
  // setupterm makes the entry the current terminal, and terminfo_capabilities, which takes just a
  // depth, reads from it. The entry must exist on the machine that runs the tests.
  ASSERT_EQ(setupterm(GetParam(), 1, &status), OK) << GetParam();
  TerminalCapabilities capabilities = terminfo_capabilities(ColourDepth::COLOURS_8);
  ASSERT_FALSE(capabilities.cup.empty());
  Painter painter(capabilities, {utf8_glyph_table(CodePage::CP852), utf8_glyph_table(CodePage::CP437)});
  Screen s;
  // Blink with a bright colour brings in those two capabilities, and the plain cell after it
  // brings in the reset.
  put(s, 5, 3, 'x', ATTR_BLINK | 0x0F);
  put(s, 6, 3, 'y', 0x07);
  s.goto_xy(10, 10);
  std::string out;
  painter.clear_terminal(out);
  painter.paint(s, WHOLE, out);
  painter.write_text_at(12, 0, "text", out);
  s.goto_xy(1, 25);
  painter.paint(s, Placement{24, 80, 0, 0}, out);
  // "$<" opens a delay in a terminfo string; a terminal that received it would show it as text.
  EXPECT_EQ(out.find("$<"), std::string::npos) << GetParam();
  EXPECT_NE(out.find('x'), std::string::npos) << GetParam();
  del_curterm(cur_term);
}

INSTANTIATE_TEST_SUITE_P(Terminals, PaddedTerminal, ::testing::Values("vt100", "vt102", "wy50", "adm3a"));

TEST(Capabilities, MoreColoursThanTheEntrySaysAreSetTheWayXtermSetsThem) {
  int status = 0;
  ASSERT_EQ(setupterm("xterm", 1, &status), OK);
  // The rest of the test means something just if the entry claims fewer colours than are asked for
  // below.
  ASSERT_EQ(tigetnum("colors"), 8);
  EXPECT_EQ(terminfo_capabilities(ColourDepth::COLOURS_8).setaf, tigetstr("setaf"));
  struct Case {
    ColourDepth depth;
    std::uint8_t attr;
    const char* expected;
  };
  // Foreground 6 and background 1 are palette entries 130 and 19. On 16 colours 14 is sent as 93,
  // a number an 8-colour setaf does not give.
  for (Case c : {Case{ColourDepth::COLOURS_256, 0x16, "\033[38;5;130m\033[48;5;19m"},
                 Case{ColourDepth::COLOURS_16, 0x1E, "\033[93m\033[44m"}}) {
    Painter painter(terminfo_capabilities(c.depth), readable_glyphs());
    Screen s;
    std::string out;
    painter.paint(s, WHOLE, out);
    put(s, 1, 1, 'a', c.attr);
    out.clear();
    painter.paint(s, WHOLE, out);
    // A real entry counts from 1, so the cursor goes back with 1;1. The message skips the escape
    // and the bracket, which keeps control codes out of the test's output.
    EXPECT_EQ(out, c.expected + std::string("a\033[1;1H")) << c.expected + 2;
  }
  del_curterm(cur_term);
}

TEST(Capabilities, PaddingIsTakenOutOfEachOne) {
  int status = 0;
  ASSERT_EQ(setupterm("vt100", 1, &status), OK);
  // The stored string keeps its padding; it is taken out when the bytes are made, as the next
  // checks show.
  EXPECT_EQ(terminfo_capabilities(ColourDepth::COLOURS_8).cup, "\033[%i%p1%d;%p2%dH$<5>");
  EXPECT_EQ(capability_bytes("\033[H\033[J$<50>"), "\033[H\033[J");
  std::string out = "a";
  put_capability("\033[1m$<2>", out);
  EXPECT_EQ(out, "a\033[1m");
  del_curterm(cur_term);
}

}  // namespace
