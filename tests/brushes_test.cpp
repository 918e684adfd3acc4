// The brushes' cells, rows and columns put in and taken out at
// every edge, one colour replaced by another: pure, on pieces built here.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "brushes.h"
#include "piece_edits.h"

namespace {

constexpr ArtCell BLANK = BLANK_ART_CELL;

// A case's words as a test's name.
template <typename Case>
std::string case_name(const testing::TestParamInfo<Case>& info) {
  // GoogleTest takes only letters, digits and underscores in these names and wants them unique
  // within a suite, so two cases may not differ by punctuation alone. The cast below is needed
  // because isalnum is undefined for negative values.
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}
// The order in which the shade brush steps. The codes are not evenly spaced, 178 is followed by
// 219, so a step is not simply one added to the code.
constexpr std::uint16_t LIGHT = 176, MEDIUM = 177, DARK = 178, FULL = 219;

// Takes plain ints so that the tables can be written without casts; braces would refuse to narrow
// them. The colours used here are 0 to 15, and a value above 255 would wrap without a word.
ArtCell cell(std::uint16_t code, int foreground, int background) {
  return {code, static_cast<std::uint8_t>(foreground), static_cast<std::uint8_t>(background)};
}

struct BrushCase {
  const char* name;
  BrushKind kind;
  bool back;
  ArtCell before, pen, after;
};

// Empty, but it ties the parameter type to the suite name that TEST_P and the table below share.
class Brushed : public testing::TestWithParam<BrushCase> {};

TEST_P(Brushed, MakesTheCellWhatItsKindSays) {
  const BrushCase& c = GetParam();
  EXPECT_EQ(brushed(c.before, c.pen, c.kind, c.back), c.after);
}

// The pen's two colours differ from each other and from those of WHITE_A, so a result shows which
// side each colour was taken from.
const ArtCell WHITE_A = cell('A', 15, 0), RED_ON_BLUE_PEN = cell(MEDIUM, 4, 1);

// Shading repaints in the pen's colours as it steps: medium in colour 2 becomes dark in 7. A full
// block of the pen's own ground counts as blank and starts at light. Going back below light leaves
// a full block in the ground colour, (FULL, 1, 1) for ground 1, but the editor's own blank when
// the ground is 0.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, Brushed,
    testing::Values(
        BrushCase{"pen writes itself", BrushKind::PEN, false, WHITE_A, RED_ON_BLUE_PEN, RED_ON_BLUE_PEN},
        BrushCase{"pen back blanks", BrushKind::PEN, true, WHITE_A, RED_ON_BLUE_PEN, BLANK},
        BrushCase{"shade on a blank is light", BrushKind::SHADE, false, BLANK, cell('x', 7, 0), cell(LIGHT, 7, 0)},
        BrushCase{"shade steps light to medium", BrushKind::SHADE, false, cell(LIGHT, 7, 0), cell('x', 7, 0),
                  cell(MEDIUM, 7, 0)},
        BrushCase{"shade steps medium to dark", BrushKind::SHADE, false, cell(MEDIUM, 2, 0), cell('x', 7, 0),
                  cell(DARK, 7, 0)},
        BrushCase{"shade steps dark to full", BrushKind::SHADE, false, cell(DARK, 7, 0), cell('x', 7, 0),
                  cell(FULL, 7, 0)},
        BrushCase{"shade stays full", BrushKind::SHADE, false, cell(FULL, 7, 0), cell('x', 7, 0), cell(FULL, 7, 0)},
        BrushCase{"shade over a letter starts light", BrushKind::SHADE, false, WHITE_A, cell('x', 7, 0),
                  cell(LIGHT, 7, 0)},
        BrushCase{"shade over the pen's ground starts light", BrushKind::SHADE, false, cell(FULL, 1, 1),
                  cell('x', 7, 1), cell(LIGHT, 7, 1)},
        BrushCase{"shade back full to dark", BrushKind::SHADE, true, cell(FULL, 7, 0), cell('x', 7, 0),
                  cell(DARK, 7, 0)},
        BrushCase{"shade back light to a blank of the ground", BrushKind::SHADE, true, cell(LIGHT, 7, 1),
                  cell('x', 7, 1), cell(FULL, 1, 1)},
        BrushCase{"shade back light to the editor's blank", BrushKind::SHADE, true, cell(LIGHT, 7, 0),
                  cell('x', 7, 0), BLANK},
        BrushCase{"shade back leaves a blank", BrushKind::SHADE, true, BLANK, cell('x', 7, 0), BLANK},
        BrushCase{"shade back leaves a letter", BrushKind::SHADE, true, WHITE_A, cell('x', 7, 0), WHITE_A},
        BrushCase{"colours keep the character", BrushKind::COLOURS, false, WHITE_A, RED_ON_BLUE_PEN, cell('A', 4, 1)},
        BrushCase{"colours make a blank the pen's ground", BrushKind::COLOURS, false, BLANK, RED_ON_BLUE_PEN,
                  cell(FULL, 1, 1)},
        BrushCase{"colours keep a full block of its own colour", BrushKind::COLOURS, false, cell(FULL, 14, 0),
                  RED_ON_BLUE_PEN, cell(FULL, 4, 1)},
        BrushCase{"colours back blanks", BrushKind::COLOURS, true, WHITE_A, RED_ON_BLUE_PEN, BLANK},
        BrushCase{"character keeps the colours", BrushKind::CHARACTER, false, WHITE_A, RED_ON_BLUE_PEN,
                  cell(MEDIUM, 15, 0)},
        BrushCase{"character on a blank takes the pen's foreground", BrushKind::CHARACTER, false, BLANK,
                  RED_ON_BLUE_PEN, cell(MEDIUM, 4, 0)},
        BrushCase{"character back blanks", BrushKind::CHARACTER, true, WHITE_A, RED_ON_BLUE_PEN, BLANK}),
    case_name<BrushCase>);

// A piece of `columns` x `rows` whose cells are the letters from 'a' row by
// row, shown as text the same way, a blank as '.'.
ArtPiece lettered(int columns, int rows) {
  ArtPiece piece;
  piece.columns = columns;
  piece.rows = rows;
  for (int i = 0; i < columns * rows; ++i) piece.cells.push_back(cell(static_cast<std::uint16_t>('a' + i), 7, 0));
  return piece;
}

// Each row ends in a newline, so a row gained or lost changes the text even if it is blank.
std::string text_of(const ArtPiece& piece) {
  std::string text;
  for (int row = 0; row < piece.rows; ++row) {
    for (int column = 0; column < piece.columns; ++column) {
      const ArtCell& at = piece.at(column, row);
      text += at == BLANK ? '.' : static_cast<char>(at.code);
    }
    text += "\n";
  }
  return text;
}

struct LineCase {
  const char* name;
  bool insert;
  Axis axis;
  // Counted from 0: the place the new line will have, or the line to take out. Inserting at 2
  // therefore puts the blank row before "ghi", not after it.
  int at;
  const char* after;  // the 3 x 3 piece "abc def ghi" afterwards
};

class Lines : public testing::TestWithParam<LineCase> {};

TEST_P(Lines, MoveTheRestAndAreTakenBackByTheInverse) {
  const LineCase& c = GetParam();
  ArtPiece piece = lettered(3, 3);
  const ArtPiece before = piece;
  // The edit is worked out from the piece as it stands and changes it only when applied. apply
  // returns the edit that undoes it, which has to be used on the piece in exactly the state apply
  // left it.
  const Edit edit = c.insert ? line_inserted(piece, c.axis, c.at) : line_deleted(piece, c.axis, c.at);
  const Edit inverse = apply(piece, edit);
  EXPECT_EQ(text_of(piece), c.after);
  apply(piece, inverse);
  // Compares the whole piece and not its text, so size and colours must come back as well.
  EXPECT_EQ(piece, before);
}

INSTANTIATE_TEST_SUITE_P(
    EveryEdge, Lines,
    testing::Values(LineCase{"row in at the top", true, Axis::ROW, 0, "...\nabc\ndef\nghi\n"},
                    LineCase{"row in between", true, Axis::ROW, 1, "abc\n...\ndef\nghi\n"},
                    LineCase{"row in at the bottom", true, Axis::ROW, 2, "abc\ndef\n...\nghi\n"},
                    LineCase{"column in at the left", true, Axis::COLUMN, 0, ".abc\n.def\n.ghi\n"},
                    LineCase{"column in between", true, Axis::COLUMN, 1, "a.bc\nd.ef\ng.hi\n"},
                    LineCase{"column in at the right", true, Axis::COLUMN, 2, "ab.c\nde.f\ngh.i\n"},
                    LineCase{"top row out", false, Axis::ROW, 0, "def\nghi\n"},
                    LineCase{"middle row out", false, Axis::ROW, 1, "abc\nghi\n"},
                    LineCase{"bottom row out", false, Axis::ROW, 2, "abc\ndef\n"},
                    LineCase{"left column out", false, Axis::COLUMN, 0, "bc\nef\nhi\n"},
                    LineCase{"middle column out", false, Axis::COLUMN, 1, "ac\ndf\ngi\n"},
                    LineCase{"right column out", false, Axis::COLUMN, 2, "ab\nde\ngh\n"}),
    case_name<LineCase>);

// A change that would break a limit comes back as an empty edit, so applying it is harmless and
// the caller can tell by empty(). Index 3 is already outside a piece of three rows.
TEST(Lines, StopAtThePiecesLimits) {
  EXPECT_TRUE(line_deleted(lettered(3, 1), Axis::ROW, 0).empty()) << "a piece keeps a row";
  EXPECT_TRUE(line_deleted(lettered(1, 3), Axis::COLUMN, 0).empty()) << "and a column";
  EXPECT_TRUE(line_inserted(lettered(3, 3), Axis::ROW, 3).empty()) << "outside the piece";
  EXPECT_TRUE(line_deleted(lettered(3, 3), Axis::COLUMN, -1).empty());
  ArtPiece widest;
  widest.columns = 1000;
  widest.rows = 1;
  widest.cells.assign(1000, BLANK);
  EXPECT_TRUE(line_inserted(widest, Axis::COLUMN, 0).empty()) << "no wider than the editor opens";
  // The same piece may still grow downwards: the width limit must not stop rows.
  EXPECT_FALSE(line_inserted(widest, Axis::ROW, 0).empty());
  ArtPiece fullest;
  fullest.columns = 1000;
  // The division rounds down, so these rows fit and one more row of 1000 would pass the limit on
  // cells.
  fullest.rows = static_cast<int>(ART_MAX_CELLS / 1000);
  fullest.cells.assign(static_cast<std::size_t>(fullest.columns) * fullest.rows, BLANK);
  EXPECT_TRUE(line_inserted(fullest, Axis::ROW, 0).empty()) << "no more cells than the readers read";
}

TEST(Lines, AnInsertedRowWritesOnlyTheCellsThatChange) {
  ArtPiece piece = lettered(2, 3);
  piece.at(0, 1) = piece.at(0, 2) = BLANK;
  const Edit edit = line_inserted(piece, Axis::ROW, 1);
  // (0, 1) stays blank under the new row, (0, 2) takes a blank, (0, 3) too.
  EXPECT_EQ(edit.cells.size(), 3u);
}

TEST(PieceSize, TakesOneCellUpToTheLimits) {
  const ArtPiece usual = lettered(80, 25);
  EXPECT_TRUE(piece_size_allowed(usual, {1, 1}));
  // 1000 x 4194 is 4194000 cells and still allowed, while 4195 rows make 4195000 and are refused
  // below, though the width is the same: here the total decides.
  EXPECT_TRUE(piece_size_allowed(usual, {1000, 4194}));
  EXPECT_FALSE(piece_size_allowed(usual, {0, 5}));
  EXPECT_FALSE(piece_size_allowed(usual, {5, 0}));
  EXPECT_FALSE(piece_size_allowed(usual, {1001, 1}));
  EXPECT_FALSE(piece_size_allowed(usual, {64, ART_MAX_ROWS + 1}));
  EXPECT_FALSE(piece_size_allowed(usual, {1000, 4195}));
  // A file may make a piece wider than a new one: it keeps its width.
  const ArtPiece wide = lettered(2000, 2);
  // The widest allowed is 1000 or the piece's present width, whichever is more. So 2000 columns
  // may gain a row, but not one more column.
  EXPECT_TRUE(piece_size_allowed(wide, {2000, 3}));
  EXPECT_FALSE(piece_size_allowed(wide, {2001, 2}));
  EXPECT_FALSE(line_inserted(wide, Axis::COLUMN, 0).size) << "no wider";
  EXPECT_EQ(line_inserted(wide, Axis::ROW, 0).size, (ArtSize{2000, 3}));
}

TEST(ColourReplaced, ChangesOneColourOfThePlacesAndKeepsTheRest) {
  ArtPiece piece = lettered(3, 1);
  piece.at(0, 0) = cell('a', 4, 1);
  piece.at(1, 0) = cell('b', 1, 4);
  piece.at(2, 0) = cell('c', 4, 4);
  const std::vector<ArtPlace> all{{0, 0}, {1, 0}, {2, 0}};
  // The last argument picks the side: false for the foreground, true for the background. The third
  // cell has colour 4 on both, and each call must change just the side it was asked for.
  Edit foreground = colour_replaced(piece, all, 4, 12, false);
  EXPECT_EQ(foreground.cells, (std::vector<CellChange>{{{0, 0}, cell('a', 12, 1)}, {{2, 0}, cell('c', 12, 4)}}));
  Edit background = colour_replaced(piece, all, 4, 6, true);
  EXPECT_EQ(background.cells, (std::vector<CellChange>{{{1, 0}, cell('b', 1, 6)}, {{2, 0}, cell('c', 4, 6)}}));
  // Of these two places only the third cell has 4 as its foreground. The first cell has it too but
  // is not among the places, so it must stay.
  EXPECT_EQ(colour_replaced(piece, {{1, 0}, {2, 0}}, 4, 12, false).cells.size(), 1u) << "only the places";
  EXPECT_TRUE(colour_replaced(piece, all, 4, 4, false).empty()) << "a colour for itself changes nothing";
}

// A space shows nothing but its background and a full block nothing but its foreground, so 4 on 0
// as a block equals 9 on 4 as a space. A glyph shows both colours, so both must match, while the
// character itself doesn't count.
TEST(SameColours, SolidCellsByTheirColourAndGlyphsByBothColours) {
  EXPECT_TRUE(same_colours(BLANK, cell(' ', 7, 0))) << "both black alone";
  EXPECT_TRUE(same_colours(cell(FULL, 4, 0), cell(' ', 9, 4))) << "both red alone";
  EXPECT_FALSE(same_colours(cell(FULL, 4, 0), cell('x', 4, 0)));
  EXPECT_TRUE(same_colours(cell('x', 4, 1), cell(LIGHT, 4, 1)));
  EXPECT_FALSE(same_colours(cell('x', 4, 1), cell('x', 4, 2)));
}

}  // namespace
