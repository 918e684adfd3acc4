// Drawing mirrored, as a table: an edit on a small piece and the edit that
// draws it about the centre lines, glyphs and half-block pixels mirrored.
#include <gtest/gtest.h>

#include "half_blocks.h"
#include "symmetry.h"

// GoogleTest finds this through the type's own namespace, so it stands outside the unnamed one.
// The colours are cast to int so that they print as numbers rather than as characters.
void PrintTo(const CellChange& change, std::ostream* out) {
  *out << "(" << change.place.column << "," << change.place.row << ") " << change.cell.code << " "
       << int(change.cell.foreground) << "/" << int(change.cell.background);
}

namespace {

constexpr std::uint16_t CORNER_TOP_LEFT = 218, CORNER_TOP_RIGHT = 191, CORNER_BOTTOM_LEFT = 192,
                        CORNER_BOTTOM_RIGHT = 217;
// Both have 4 in the foreground on black; only the glyph says which half is red.
constexpr ArtCell RED_OVER_BLANK{UPPER_HALF_BLOCK, 4, 0}, RED_UNDER_BLANK{LOWER_HALF_BLOCK, 4, 0};

ArtPiece blank_piece(int columns, int rows) {
  ArtPiece piece;
  piece.columns = columns;
  piece.rows = rows;
  piece.cells.assign(static_cast<std::size_t>(columns) * rows, BLANK_ART_CELL);
  return piece;
}

struct MirrorCase {
  const char* what;
  int columns, rows;
  std::vector<CellChange> under;  // the piece's cells before, on a blank piece
  std::vector<CellChange> drawn;
  Symmetry symmetry;
  // When set, half blocks are mirrored as two pixels each instead of as one glyph.
  bool pixels;
  std::vector<CellChange> expected;
};

void PrintTo(const MirrorCase& c, std::ostream* out) { *out << c.what; }

class MirroredEdit : public testing::TestWithParam<MirrorCase> {};

TEST_P(MirroredEdit, DrawsAtTheMirroredPlacesToo) {
  const MirrorCase& c = GetParam();
  ArtPiece piece = blank_piece(c.columns, c.rows);
  // Written straight into the piece, so these cells are what the edit finds there and no part of
  // the edit.
  for (const CellChange& change : c.under) piece.at(change.place.column, change.place.row) = change.cell;
  const Edit edit{std::nullopt, c.drawn};
  const Edit mirrored = mirrored_edit(piece, edit, c.symmetry, c.pixels);
  EXPECT_EQ(mirrored.cells, c.expected);
  // Mirrored once more, it draws nothing more: a preview mirrored and then
  // drawn comes out the same.
  EXPECT_EQ(mirrored_edit(piece, mirrored, c.symmetry, c.pixels).cells, c.expected);
}

// The expected lists are compared in order: the edit's own cells come first, then the image
// across, the image below and the one at the opposite corner. A column maps to columns - 1 -
// column, so 0 of 5 goes to 4 and the middle one, 2, to itself. Pixels count two to a row: in 3
// rows the upper half of row 1 is pixel 2 of 0 to 5, its image is 5 - 2 = 3, the lower half of the
// same cell, and the two join into a full block. A blue lower half already at the target stays as
// the background under the red.
INSTANTIATE_TEST_SUITE_P(
    Cases, MirroredEdit,
    testing::Values(
        MirrorCase{"none", 5, 3, {}, {{{0, 1}, {'>', 7, 0}}}, Symmetry::NONE, false, {{{0, 1}, {'>', 7, 0}}}},
        MirrorCase{"left to right with the glyph",
                   5, 3, {}, {{{0, 1}, {'>', 7, 0}}}, Symmetry::LEFT_RIGHT, false,
                   {{{0, 1}, {'>', 7, 0}}, {{4, 1}, {'<', 7, 0}}}},
        MirrorCase{"the middle column of an odd width once", 5, 3, {}, {{{2, 0}, {'>', 7, 0}}},
                   Symmetry::LEFT_RIGHT, false, {{{2, 0}, {'>', 7, 0}}}},
        MirrorCase{"four ways, the corners turned",
                   5, 3, {}, {{{0, 0}, {CORNER_TOP_LEFT, 2, 1}}}, Symmetry::FOUR_WAYS, false,
                   {{{0, 0}, {CORNER_TOP_LEFT, 2, 1}},
                    {{4, 0}, {CORNER_TOP_RIGHT, 2, 1}},
                    {{0, 2}, {CORNER_BOTTOM_LEFT, 2, 1}},
                    {{4, 2}, {CORNER_BOTTOM_RIGHT, 2, 1}}}},
        MirrorCase{"what the edit writes itself wins", 4, 2, {}, {{{0, 0}, {'a', 7, 0}}, {{3, 0}, {'b', 7, 0}}},
                   Symmetry::LEFT_RIGHT, false, {{{0, 0}, {'a', 7, 0}}, {{3, 0}, {'b', 7, 0}}}},
        MirrorCase{"a mirror image the piece holds already is no change", 4, 2, {{{3, 0}, {'<', 7, 0}}},
                   {{{0, 0}, {'>', 7, 0}}}, Symmetry::LEFT_RIGHT, false, {{{0, 0}, {'>', 7, 0}}}},
        MirrorCase{"pixels four ways: the upper half mirrors to the lower",
                   4, 2, {}, {{{0, 0}, RED_OVER_BLANK}}, Symmetry::FOUR_WAYS, true,
                   {{{0, 0}, RED_OVER_BLANK}, {{3, 0}, RED_OVER_BLANK}, {{0, 1}, RED_UNDER_BLANK},
                    {{3, 1}, RED_UNDER_BLANK}}},
        MirrorCase{"a pixel keeps the other half of the cell it mirrors to",
                   4, 1, {{{3, 0}, {LOWER_HALF_BLOCK, 1, 0}}}, {{{0, 0}, RED_OVER_BLANK}}, Symmetry::LEFT_RIGHT, true,
                   {{{0, 0}, RED_OVER_BLANK}, {{3, 0}, {UPPER_HALF_BLOCK, 4, 1}}}},
        MirrorCase{"a pixel of the middle row mirrors into the same cell", 2, 3, {}, {{{0, 1}, RED_OVER_BLANK}},
                   Symmetry::FOUR_WAYS, true, {{{0, 1}, {FULL_BLOCK, 4, 0}}, {{1, 1}, {FULL_BLOCK, 4, 0}}}},
        MirrorCase{"a letter in pixels mirrors as a glyph", 4, 1, {}, {{{0, 0}, {'(', 7, 0}}}, Symmetry::LEFT_RIGHT,
                   true, {{{0, 0}, {'(', 7, 0}}, {{3, 0}, {')', 7, 0}}}}),
    [](const testing::TestParamInfo<MirrorCase>& info) {
      std::string name;
      // GoogleTest takes only letters, digits and underscores in the name of a case, and each name
      // must be unique, so two descriptions may not differ in punctuation alone.
      for (const char* at = info.param.what; *at; ++at) name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
      return name;
    });

TEST(MirroredCode, PairsGoBothWaysAndAPicturesHighByteStays) {
  EXPECT_EQ(mirrored_code(UPPER_HALF_BLOCK, Mirror::TOP_BOTTOM), LOWER_HALF_BLOCK);
  EXPECT_EQ(mirrored_code(LOWER_HALF_BLOCK, Mirror::TOP_BOTTOM), UPPER_HALF_BLOCK);
  EXPECT_EQ(mirrored_code(UPPER_HALF_BLOCK, Mirror::LEFT_RIGHT), UPPER_HALF_BLOCK);
  // Only the low byte is looked up and the rest is put back: 0x13E becomes 0x13C.
  EXPECT_EQ(mirrored_code(0x100 | '>', Mirror::LEFT_RIGHT), 0x100 | '<');
  // A code without a mirror twin comes back unchanged.
  EXPECT_EQ(mirrored_code('A', Mirror::LEFT_RIGHT), 'A');
}

}  // namespace
