#include "art_edit.h"

#include <gtest/gtest.h>

namespace {

ArtPiece numbered_piece(int columns, int rows) {
  ArtPiece piece;
  piece.columns = columns;
  piece.rows = rows;
  for (int i = 0; i < columns * rows; ++i)
    piece.cells.push_back({static_cast<std::uint16_t>('a' + i % 26), static_cast<std::uint8_t>(i % 16), 1, false});
  return piece;
}

constexpr ArtCell X{'X', 14, 4, false};
constexpr ArtCell Y{'Y', 2, 0, true};

struct EditCase {
  const char* name;
  Edit edit;
  ArtSize size_after;
};

class ApplyAndInverse : public testing::TestWithParam<EditCase> {};

// An edit and then its inverse give back the piece whole, and the inverse of
// the inverse makes the edit again.
TEST_P(ApplyAndInverse, TheInverseBringsThePieceBack) {
  const ArtPiece before = numbered_piece(5, 4);
  ArtPiece piece = before;
  Edit inverse = apply(piece, GetParam().edit);
  EXPECT_EQ((ArtSize{piece.columns, piece.rows}), GetParam().size_after);
  EXPECT_EQ(piece.cells.size(), static_cast<std::size_t>(piece.columns * piece.rows));
  const ArtPiece after = piece;
  Edit again = apply(piece, inverse);
  EXPECT_EQ(piece, before);
  apply(piece, again);
  EXPECT_EQ(piece, after);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ApplyAndInverse,
    testing::Values(EditCase{"one_cell", {{}, {{{1, 2}, X}}}, {5, 4}},
                    EditCase{"a_cell_twice", {{}, {{{1, 2}, X}, {{1, 2}, Y}}}, {5, 4}},
                    EditCase{"places_off_the_piece", {{}, {{{-1, 0}, X}, {{5, 0}, X}, {{0, 4}, Y}, {{4, 3}, Y}}},
                             {5, 4}},
                    EditCase{"grown", {ArtSize{7, 6}, {{{6, 5}, X}, {{0, 0}, Y}}}, {7, 6}},
                    EditCase{"shrunk", {ArtSize{2, 1}, {{{1, 0}, X}}}, {2, 1}},
                    EditCase{"narrower_and_taller", {ArtSize{3, 9}, {{{2, 8}, Y}, {{2, 0}, X}}}, {3, 9}}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST(Apply, WritesTheCellsInOrderAndLeavesNewCellsBlank) {
  ArtPiece piece = numbered_piece(2, 2);
  apply(piece, {ArtSize{3, 2}, {{{0, 0}, X}, {{0, 0}, Y}}});
  EXPECT_EQ(piece.at(0, 0), Y);
  EXPECT_EQ(piece.at(2, 1), BLANK_ART_CELL);
  EXPECT_EQ(piece.at(1, 1), numbered_piece(2, 2).at(1, 1));
}

TEST(ChangingOnly, DropsCellsThatStayAsTheyAreAndPlacesOffThePiece) {
  ArtPiece piece = numbered_piece(3, 3);
  Edit edit = changing_only(piece, {{}, {{{0, 0}, piece.at(0, 0)}, {{1, 1}, X}, {{3, 0}, X}}});
  EXPECT_EQ(edit, (Edit{{}, {{{1, 1}, X}}}));
}

TEST(EditHistory, UndoAndRedoStepByStep) {
  ArtPiece piece = numbered_piece(4, 4);
  const ArtPiece start = piece;
  EditHistory history;
  history.apply_step(piece, {{}, {{{0, 0}, X}}}, {0, 0});
  const ArtPiece after_one = piece;
  history.apply_step(piece, {{}, {{{3, 3}, Y}}}, {3, 2});
  EXPECT_EQ(history.undo(piece), (ArtPlace{3, 2}));
  EXPECT_EQ(piece, after_one);
  EXPECT_EQ(history.undo(piece), (ArtPlace{0, 0}));
  EXPECT_EQ(piece, start);
  EXPECT_FALSE(history.undo(piece));
  EXPECT_EQ(history.redo(piece), (ArtPlace{0, 0}));
  EXPECT_EQ(piece, after_one);
  // A new step forgets what was undone after it.
  history.apply_step(piece, {{}, {{{1, 1}, Y}}}, {1, 1});
  EXPECT_FALSE(history.redo(piece));
  EXPECT_EQ(history.steps_done(), 2u);
}

TEST(EditHistory, AStrokeOfManyEditsIsOneStepAndAnEmptyOneNone) {
  ArtPiece piece = numbered_piece(4, 4);
  const ArtPiece start = piece;
  EditHistory history;
  history.open_step({1, 1});
  history.apply_to_open_step(piece, {{}, {{{1, 1}, X}}});
  history.apply_to_open_step(piece, {{}, {{{1, 1}, Y}, {{2, 1}, Y}}});
  history.apply_to_open_step(piece, {ArtSize{5, 4}, {{{4, 0}, X}}});
  history.close_step();
  const ArtPiece stroked = piece;
  EXPECT_EQ(history.undo(piece), (ArtPlace{1, 1}));
  EXPECT_EQ(piece, start);
  history.redo(piece);
  EXPECT_EQ(piece, stroked);

  history.open_step({0, 0});
  history.close_step();
  EXPECT_EQ(history.steps_done(), 1u);
  EXPECT_TRUE(history.undo(piece));
  EXPECT_FALSE(history.undo(piece));
}

TEST(CellLook, CodeAndAttributeAsVideoMemoryHoldsThem) {
  struct Case {
    ArtCell cell;
    ScreenCell look;
  } cases[] = {
      {{219, 0, 0, false}, {219, 0x00}},
      {{'A', 15, 1, false}, {'A', 0x1F}},
      {{'A', 7, 0, true}, {'A', 0x87}},
      {{'A', 7, 12, false}, {'A', 0xC7}},  // a bright background, as iCE colours show bit 7
      {{0x1DB, 4, 0, false}, {0xDB, 0x04}},  // a picture's glyph word shows by its low byte
  };
  for (const Case& c : cases) EXPECT_EQ(cell_look(c.cell), c.look) << c.cell.code;
}

}  // namespace
