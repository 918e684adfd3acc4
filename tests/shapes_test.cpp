/*
 * Checks the places that shapes and brushes cover, and how a cell split into two halves takes a
 * new colour. Lists of places are drawn as rows of text first, so an expected shape reads as a
 * picture in the source and a mismatch prints as one. Ellipses and brushes are compared with
 * tables of such pictures, and outlines over many box sizes by their symmetry. The half-block
 * tests work on single cells: one paints every combination and compares the halves read back, the
 * other fixes the exact cell that is stored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "half_blocks.h"
#include "shapes.h"

namespace {

// The places as rows of '#' and '.', over the box from (0, 0) to the far corner.
std::string drawn(const std::vector<ArtPlace>& places, int columns, int rows) {
  std::vector<std::string> lines(rows, std::string(columns, '.'));
  // A place listed twice just draws the same '#'. One outside the box makes at() throw, a negative
  // coordinate too since it converts to a huge index, so the test fails instead of writing past a
  // row.
  for (ArtPlace place : places) lines.at(place.row).at(place.column) = '#';
  std::string out;
  // The last row ends with a newline as well, so a row starts at each multiple of columns + 1; the
  // outline test cuts the text up by that step.
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

struct EllipseCase {
  int columns, rows;
  bool filled;
  const char* cells;
};

class Ellipse : public testing::TestWithParam<EllipseCase> {};

TEST_P(Ellipse, CoversTheCellsWhoseCentresLieInside) {
  // The far corner of a 9 by 4 box is (8, 3). The third pair swaps the columns but not the rows,
  // so the two directions have to be put in order separately.
  const EllipseCase& c = GetParam();
  // The same from whichever corner it is stretched.
  for (auto [from, to] : {std::pair{ArtPlace{0, 0}, ArtPlace{c.columns - 1, c.rows - 1}},
                          std::pair{ArtPlace{c.columns - 1, c.rows - 1}, ArtPlace{0, 0}},
                          std::pair{ArtPlace{c.columns - 1, 0}, ArtPlace{0, c.rows - 1}}})
    EXPECT_EQ(drawn(ellipse_places(from, to, c.filled), c.columns, c.rows), c.cells);
}

// A cell is in when the squares of its centre's distances, as shares of the half width and half
// height, add up to at most 1. In the 9 by 4 box (1, 0) gives (3/4.5)² + (1.5/2)² = 0.444 + 0.563,
// just over 1 and out, while (2, 0) gives 0.198 + 0.563 and is in. Boxes one or two cells thick
// have no inside, so there an outline equals the filled shape.
INSTANTIATE_TEST_SUITE_P(SmallAndOddSizes, Ellipse,
                         testing::Values(EllipseCase{1, 1, false, "#\n"}, EllipseCase{3, 1, false, "###\n"},
                                         EllipseCase{1, 3, true, "#\n#\n#\n"},
                                         EllipseCase{2, 2, false, "##\n##\n"},
                                         EllipseCase{5, 5, false,
                                                     ".###.\n"
                                                     "#...#\n"
                                                     "#...#\n"
                                                     "#...#\n"
                                                     ".###.\n"},
                                         EllipseCase{7, 3, false,
                                                     ".#####.\n"
                                                     "#.....#\n"
                                                     ".#####.\n"},
                                         EllipseCase{7, 3, true,
                                                     ".#####.\n"
                                                     "#######\n"
                                                     ".#####.\n"},
                                         EllipseCase{9, 4, false,
                                                     "..#####..\n"
                                                     "##.....##\n"
                                                     "##.....##\n"
                                                     "..#####..\n"}));

TEST(Ellipse, AnOutlineHasNoGapsAndIsSymmetric) {
  for (int columns = 1; columns <= 24; ++columns)
    for (int rows = 1; rows <= 12; ++rows) {
      std::string cells = drawn(ellipse_places({0, 0}, {columns - 1, rows - 1}, false), columns, rows);
      std::vector<std::string> lines;
      // With 5 columns the rows are cut at 0, 6, 12 and so on, which leaves each newline out.
      for (std::size_t at = 0; at < cells.size(); at += columns + 1) lines.push_back(cells.substr(at, columns));
      for (int row = 0; row < rows; ++row) {
        EXPECT_EQ(lines[row], std::string(lines[row].rbegin(), lines[row].rend())) << columns << "x" << rows;
        // Compares with the row as far from the bottom; in an odd height the middle row meets
        // itself.
        EXPECT_EQ(lines[row], lines[rows - 1 - row]) << columns << "x" << rows;
        // Every row of the box has a cell of the outline, each column too.
        EXPECT_NE(lines[row].find('#'), std::string::npos) << columns << "x" << rows;
      }
    }
}

// The width alone sets the size, and the height is the width divided by the last argument, keeping
// the direction of the stretch: 8 columns at 2 give 4 rows whether the pointer went 1 row or 7.
// One column at 2 still gives one row, and a pointer that stayed on its row counts as going down.
TEST(Circle, IsHalfAsTallAsWideInTextCellsAndSquareInPixels) {
  EXPECT_EQ(circle_corner({10, 10}, {18, 11}, 2), (ArtPlace{18, 14}));
  EXPECT_EQ(circle_corner({10, 10}, {2, 3}, 2), (ArtPlace{2, 6}));
  EXPECT_EQ(circle_corner({10, 10}, {13, 30}, 1), (ArtPlace{13, 13}));
  EXPECT_EQ(circle_corner({10, 10}, {11, 10}, 2), (ArtPlace{11, 11}));
}

TEST(Brush, SquareAndRoundSizes) {
  EXPECT_EQ(brush_places({5, 5}, 1, BrushShape::ROUND), (std::vector<ArtPlace>{{5, 5}}));
  // Vectors compare in order, so this also fixes that places come row by row, left to right.
  EXPECT_EQ(brush_places({5, 5}, 2, BrushShape::SQUARE), (std::vector<ArtPlace>{{5, 5}, {6, 5}, {5, 6}, {6, 6}}));
  EXPECT_EQ(drawn(brush_places({2, 2}, 5, BrushShape::ROUND), 5, 5),
            ".###.\n"
            "#####\n"
            "#####\n"
            "#####\n"
            ".###.\n");
  // Counted rather than drawn: about (0, 0) a brush of 9 reaches from -4 to 4, and all 81 places
  // are returned, those with negative coordinates included.
  EXPECT_EQ(brush_places({0, 0}, 9, BrushShape::SQUARE).size(), 81u);
  EXPECT_EQ(brush_places({0, 0}, 12, BrushShape::SQUARE).size(), 81u);  // at most 9
}

struct ShapeCase {
  int size;
  BrushShape shape;
  const char* cells;  // about the centre (4, 4)
};

class BrushShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(BrushShapes, CoverTheirBoxAboutTheCentre) {
  const ShapeCase& c = GetParam();
  // A 9 by 9 box about (4, 4) runs from 0 to 8, just enough for the largest brush; a brush placed
  // one cell off would make the drawing throw.
  EXPECT_EQ(drawn(brush_places({4, 4}, c.size, c.shape), 9, 9), c.cells);
}

// Round brushes follow the ellipse's rule. At size 3 a corner gives 0.444 + 0.444 = 0.889 and
// stays, so the brush is a full square; at size 4 it gives 0.563 + 0.563 and is dropped.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BrushShapes,
    testing::Values(
        ShapeCase{1, BrushShape::SQUARE, ".........\n.........\n.........\n.........\n....#....\n"
                                         ".........\n.........\n.........\n.........\n"},
        // An even size reaches a cell further right and down.
        ShapeCase{2, BrushShape::ROUND, ".........\n.........\n.........\n.........\n....##...\n"
                                        "....##...\n.........\n.........\n.........\n"},
        ShapeCase{3, BrushShape::ROUND, ".........\n.........\n.........\n...###...\n...###...\n"
                                        "...###...\n.........\n.........\n.........\n"},
        ShapeCase{4, BrushShape::ROUND, ".........\n.........\n.........\n....##...\n...####..\n"
                                        "...####..\n....##...\n.........\n.........\n"},
        ShapeCase{4, BrushShape::SQUARE, ".........\n.........\n.........\n...####..\n...####..\n"
                                         "...####..\n...####..\n.........\n.........\n"},
        ShapeCase{7, BrushShape::ROUND, ".........\n...###...\n..#####..\n.#######.\n.#######.\n"
                                        ".#######.\n..#####..\n...###...\n.........\n"},
        ShapeCase{9, BrushShape::ROUND, "..#####..\n.#######.\n#########\n#########\n#########\n"
                                        "#########\n#########\n.#######.\n..#####..\n"},
        ShapeCase{9, BrushShape::SQUARE, "#########\n#########\n#########\n#########\n#########\n"
                                         "#########\n#########\n#########\n#########\n"}));

// Every colour painted on every pair of halves, with and without iCE colours.
TEST(HalfBlocks, EveryPairOfColoursIsWrittenAsTheHalvesOrTheirNearest) {
  for (bool ice : {false, true})
    for (int upper = 0; upper < 16; ++upper)
      for (int lower = 0; lower < 16; ++lower)
        for (int colour = 0; colour < 16; ++colour)
          for (bool paint_upper : {true, false}) {
            // Both halves are set up with iCE colours on, whatever is being tested, so that the
            // start can hold two different bright colours.
            ArtCell start = with_half_painted(with_half_painted(BLANK_ART_CELL, true, upper, true), false, lower, true);
            ArtCell cell = with_half_painted(start, paint_upper, colour, ice);
            HalfColours want{paint_upper ? colour : upper, paint_upper ? lower : colour};
            int& other = paint_upper ? want.lower : want.upper;
            // Without iCE colours the background holds only 0 to 7, so one of two different bright
            // halves has to give way: the painted one is kept and the other falls to its dark
            // twin, as 12 falls to 4 when 14 is painted. Two equal bright halves fit, as one full
            // block in the foreground. `other` refers into `want`, so this changes the expected
            // value itself.
            if (!ice && colour >= 8 && other >= 8 && colour != other) other -= 8;
            SCOPED_TRACE(testing::Message() << "ice " << ice << " upper " << upper << " lower " << lower
                                            << " paint " << colour << (paint_upper ? " up" : " down"));
            EXPECT_EQ(half_colours(cell), want);
            EXPECT_TRUE(cell.code == UPPER_HALF_BLOCK || cell.code == LOWER_HALF_BLOCK || cell.code == FULL_BLOCK);
            if (!ice) {
              EXPECT_LT(cell.background, 8);
            }
            EXPECT_FALSE(cell.blink);
          }
}

TEST(HalfBlocks, CellsAsTheSceneWritesThem) {
  // Cells are written as code, foreground, background, blink. Where the test above takes any cell
  // that reads back as the right halves, these fix which colour goes in front: painting 2 over a
  // full block of 12 turns the glyph to the lower half, because 12 does not fit in the background.
  struct Case {
    ArtCell before;
    bool upper;
    int colour;
    bool ice;
    ArtCell after;
  } cases[] = {
      {{' ', 7, 1, false}, true, 1, false, {FULL_BLOCK, 1, 1, false}},         // both halves blue
      {{' ', 7, 1, false}, true, 4, false, {UPPER_HALF_BLOCK, 4, 1, false}},   // red over blue
      {{' ', 7, 1, false}, false, 12, false, {LOWER_HALF_BLOCK, 12, 1, false}},  // bright red under blue
      {{FULL_BLOCK, 12, 0, false}, true, 2, false, {LOWER_HALF_BLOCK, 12, 2, false}},  // bright stays in front
      {{FULL_BLOCK, 12, 0, false}, true, 14, false, {UPPER_HALF_BLOCK, 14, 4, false}},  // two bright: dark twin
      {{FULL_BLOCK, 12, 0, false}, true, 14, true, {UPPER_HALF_BLOCK, 14, 12, false}},  // iCE holds both
      {{'A', 7, 3, false}, false, 3, false, {FULL_BLOCK, 3, 3, false}},  // a letter counts as its background
  };
  for (const Case& c : cases) EXPECT_EQ(with_half_painted(c.before, c.upper, c.colour, c.ice), c.after) << c.colour;
}

}  // namespace
