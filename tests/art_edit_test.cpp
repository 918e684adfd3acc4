#include "art_edit.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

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

// Cells kept by an undo (someone else drew there since) stay as they are,
// and the redo of the step leaves them too.
TEST(EditHistory, AnUndoKeepingCellsLeavesThemAndItsRedoToo) {
  ArtPiece piece = numbered_piece(4, 4);
  const ArtPiece start = piece;
  EditHistory history;
  history.apply_step(piece, {{}, {{{0, 0}, X}, {{1, 0}, X}, {{2, 0}, X}}}, {0, 0});
  piece.at(1, 0) = Y;  // drawn over from elsewhere
  std::vector<ArtPlace> changed;
  auto drawn_over = [](ArtPlace place) { return place == ArtPlace{1, 0}; };
  EXPECT_EQ(history.undo(piece, changed, drawn_over), (ArtPlace{0, 0}));
  EXPECT_EQ(changed, (std::vector<ArtPlace>{{2, 0}, {0, 0}}));
  EXPECT_EQ(piece.at(0, 0), start.at(0, 0));
  EXPECT_EQ(piece.at(1, 0), Y);
  EXPECT_EQ(piece.at(2, 0), start.at(2, 0));
  history.redo(piece);
  EXPECT_EQ(piece.at(0, 0), X);
  EXPECT_EQ(piece.at(1, 0), Y);
  EXPECT_EQ(piece.at(2, 0), X);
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

// Every place where two pieces of one size differ.
std::set<std::pair<int, int>> differing(const ArtPiece& a, const ArtPiece& b) {
  std::set<std::pair<int, int>> places;
  for (int row = 0; row < a.rows; ++row)
    for (int column = 0; column < a.columns; ++column)
      if (a.at(column, row) != b.at(column, row)) places.insert({column, row});
  return places;
}

// Long runs of steps, strokes, undos and redos, new steps made over undone
// ones and a step that grows or shrinks the piece now and then, against a
// history of whole pieces: after each undo and redo the piece is the one
// that history holds, and every place it changed is among those reported.
TEST(EditHistory, KeepsEveryPieceOfALongRunAndReportsThePlacesItChanged) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    ArtPiece piece = numbered_piece(6, 5);
    std::vector<ArtPiece> pieces = {piece};  // [0, done] done, the rest redoable
    std::size_t done = 0;
    EditHistory history;
    auto some_cells = [&](int count) {
      Edit edit;
      for (int i = 0; i < count; ++i)
        edit.cells.push_back({{below(piece.columns + 1), below(piece.rows + 1)},
                              {static_cast<std::uint16_t>('A' + below(26)), static_cast<std::uint8_t>(below(16)),
                               static_cast<std::uint8_t>(below(8)), below(2) == 0}});
      return edit;
    };
    // Each edit has a cell, so each makes a step, whether or not it changes
    // the piece.
    auto made = [&] {
      pieces.resize(done + 1);
      pieces.push_back(piece);
      ++done;
    };
    for (int turn = 0; turn < 300; ++turn) {
      const int what = below(10);
      if (what < 3) {
        Edit edit = some_cells(1 + below(4));
        if (below(6) == 0) edit.size = ArtSize{1 + below(9), 1 + below(8)};
        history.apply_step(piece, edit, {0, 0});
        made();
      } else if (what < 5) {
        history.open_step({1, 1});
        for (int i = below(4); i >= 0; --i) history.apply_to_open_step(piece, some_cells(1 + below(3)));
        history.close_step();
        made();
      } else {
        const bool backwards = what < 8;
        const ArtPiece before = piece;
        std::vector<ArtPlace> changed;
        const bool moved = (backwards ? history.undo(piece, changed) : history.redo(piece, changed)).has_value();
        ASSERT_EQ(moved, backwards ? done > 0 : done + 1 < pieces.size()) << seed << " " << turn;
        if (moved) backwards ? --done : ++done;
        ASSERT_EQ(piece, pieces[done]) << seed << " " << turn;
        if (before.columns != piece.columns || before.rows != piece.rows) continue;
        std::set<std::pair<int, int>> reported;
        for (ArtPlace place : changed) reported.insert({place.column, place.row});
        for (const auto& place : differing(before, piece))
          EXPECT_TRUE(reported.contains(place)) << seed << " " << turn << " " << place.first << "," << place.second;
      }
      ASSERT_EQ(history.steps_done(), done) << seed << " " << turn;
    }
  }
}

// A step that shrinks the piece keeps the cells cut off; redone after an
// undo, it needs more room than the edit that redid it, and those cells stay
// its own when the steps after it are dropped and new ones written.
TEST(EditHistory, AStepThatGrowsInTheStoreKeepsItsCellsWhenLaterStepsAreDropped) {
  ArtPiece piece = numbered_piece(4, 4);
  const ArtPiece start = piece;
  EditHistory history;
  history.apply_step(piece, {ArtSize{1, 1}, {{{0, 0}, X}}}, {0, 0});
  const ArtPiece shrunk = piece;
  history.apply_step(piece, {{}, {{{0, 0}, Y}}}, {0, 0});
  history.undo(piece);
  history.undo(piece);
  history.redo(piece);
  history.apply_step(piece, {{}, {{{0, 0}, Y}, {{0, 0}, X}, {{0, 0}, Y}}}, {0, 0});
  history.undo(piece);
  EXPECT_EQ(piece, shrunk);
  history.undo(piece);
  EXPECT_EQ(piece, start);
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
