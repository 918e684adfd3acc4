// The drawing tools through their keys and the mouse, whole programs on the
// scripted face: what each draws, what it shows before, its undo step, and
// the states between.
#include "drawing_keys.h"
#include "drawing_scenario.h"

namespace {

const std::vector<int> F1 = extended_key(SCAN_F1);

// A cell of the picture, column 1-53 and row 1-22.
struct PicturePlace {
  int column, row;
};

// The whole screen, the cursor and the pen.
struct ScreenShot {
  std::vector<ScreenCell> cells;
  int x, y;
  std::uint8_t attr;
  bool operator==(const ScreenShot&) const = default;
  static ScreenShot now() {
    ScreenShot shot{{}, where_x(), where_y(), screen().attr()};
    for (int row = 1; row <= SCREEN_ROWS; ++row)
      for (int column = 1; column <= SCREEN_COLUMNS; ++column) shot.cells.push_back(screen().cell(column, row));
    return shot;
  }
};

// A start picture: cleared, with a few coloured cells near the cursor's start
// cell (3, 3).
Picture start_picture() {
  Picture p = cleared_picture();
  p.at(3, 3) = {12, 176};
  p.at(4, 3) = {9, 16};  // ►
  p.at(3, 4) = {2, 223};  // ▀
  p.at(4, 4) = {14, 219};
  return p;
}

class Tools : public Drawing {
 protected:
  // The picture cell as a tool's overlay shows it: its glyph in the cell's
  // colour on the ground given.
  static void expect_overlaid(int column, int row, std::uint8_t code, std::uint8_t attr) {
    EXPECT_EQ(code_at(canvas_x(column), canvas_y(row)), code) << column << "," << row;
    EXPECT_EQ(attr_at(canvas_x(column), canvas_y(row)), attr) << column << "," << row;
  }
  // Each cell as render_picture shows it; a cleared cell the canvas of a new
  // drawing shows blank may stay so.
  void expect_canvas_shows_picture() const {
    for (int row = 1; row <= PICTURE_ROWS; ++row)
      for (int column = 1; column <= PICTURE_COLUMNS; ++column) {
        std::uint8_t code = code_at(canvas_x(column), canvas_y(row)), attr = attr_at(canvas_x(column), canvas_y(row));
        if (picture().at(column, row) == BLANK && code == ' ' && attr_background(attr) == 0) continue;
        expect_shown(column, row);
      }
  }
  int cells_holding(const Cell& cell) const {
    int count = 0;
    for (int row = 1; row <= PICTURE_ROWS; ++row)
      for (int column = 1; column <= PICTURE_COLUMNS; ++column) count += picture().at(column, row) == cell;
    return count;
  }
  void expect_cursor(int column, int row) {
    EXPECT_EQ(session().cursor, (ArtPlace{column - 1, row - 1}));
    EXPECT_EQ(where_x(), canvas_x(column));
    EXPECT_EQ(where_y(), canvas_y(row));
  }
};

const Cell PEN{15, 177};  // the pen a new drawing starts with

// --- flood fill -------------------------------------------------------------------

TEST_F(Tools, FillPaintsTheWholeEmptyCanvasAsOneStep) {
  ASSERT_TRUE(draw(keys_of("f")).ran_out_of_keys);
  EXPECT_EQ(cells_holding(PEN), PICTURE_COLUMNS * PICTURE_ROWS);
  expect_canvas_shows_picture();
  expect_cursor(3, 3);
  EXPECT_EQ(screen().attr(), 15);
  EXPECT_TRUE(session().picture_modified);
  EXPECT_EQ(session().tool, nullptr);

  ASSERT_TRUE(draw(keys_of("fu")).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 0);
  expect_canvas_shows_picture();
  EXPECT_FALSE(session().picture_modified);
  ASSERT_TRUE(draw(keys_of("fuU")).ran_out_of_keys);
  EXPECT_EQ(cells_holding(PEN), PICTURE_COLUMNS * PICTURE_ROWS);
}

TEST_F(Tools, FillStopsAtCellsThatLookOtherAndLeavesTheHoleAlone) {
  // A ring of red round the cursor's start cell, a red cell inside it.
  Picture start = start_picture();
  for (int i = 1; i <= 7; ++i) start.at(i, 1) = start.at(i, 7) = start.at(1, i) = start.at(7, i) = {12, 219};
  start.at(5, 5) = {12, 219};
  start.at(3, 3) = BLANK;
  ASSERT_TRUE(draw_on(start, keys_of("6qf")).ran_out_of_keys);
  // Inside the ring: 25 cells, less the four coloured ones, the cursor's
  // cell among the blank ones, and the red one.
  Picture expected = start;
  for (int row = 2; row <= 6; ++row)
    for (int column = 2; column <= 6; ++column)
      if (start.at(column, row) == BLANK) expected.at(column, row) = {14, 219};
  EXPECT_TRUE(picture() == expected);
  EXPECT_EQ(cells_holding({14, 219}), 25 - 4 + 1);  // the yellow cell at (4, 4) was yellow already
  expect_canvas_shows_picture();
}

TEST_F(Tools, AFillThatChangesNothingIsNoChange) {
  ASSERT_TRUE(draw(keys_of("q0f") + ESC).ran_out_of_keys);
  EXPECT_FALSE(session().picture_modified);
  EXPECT_TRUE(end_question_shown());
}

// --- lines and rectangles -------------------------------------------------------------

TEST_F(Tools, LineShowsAPreviewThatTheArrowsStretchAndEnterDraws) {
  const std::vector<int> STRETCH = keys_of("l") + times(6, RIGHT) + times(2, DOWN);
  const std::vector<PicturePlace> LINE = {{3, 3}, {4, 3}, {5, 4}, {6, 4}, {7, 4}, {8, 5}, {9, 5}};
  ASSERT_TRUE(draw(STRETCH).ran_out_of_keys);
  // The preview, from the anchor (3, 3) to (9, 5); the picture as it was.
  EXPECT_EQ(cells_painted(), 0);
  EXPECT_FALSE(session().picture_modified);
  for (PicturePlace place : LINE) expect_overlaid(place.column, place.row, 177, 15);
  expect_cursor(9, 5);

  for (const std::vector<int>& finish : {ENTER, keys_of("l")}) {
    ASSERT_TRUE(draw(STRETCH + finish).ran_out_of_keys);
    EXPECT_EQ(cells_holding(PEN), 7);
    for (PicturePlace place : LINE) EXPECT_EQ(picture().at(place.column, place.row), PEN);
    expect_canvas_shows_picture();
    expect_cursor(9, 5);
    EXPECT_TRUE(session().picture_modified);
    EXPECT_EQ(session().tool, nullptr);
  }
  // Back to painting: the next arrow paints; the line is one step of undo.
  ASSERT_TRUE(draw(STRETCH + ENTER + RIGHT + UNDO + UNDO).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 0);
  expect_canvas_shows_picture();
  ASSERT_TRUE(draw(STRETCH + ENTER + RIGHT + UNDO).ran_out_of_keys);
  EXPECT_EQ(cells_holding(PEN), 7);
}

TEST_F(Tools, EscDropsTheShapeAndTheDrawingGoesOn) {
  ASSERT_TRUE(draw(keys_of("o") + times(3, RIGHT) + DOWN + ESC).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 0);
  EXPECT_FALSE(session().picture_modified);
  expect_canvas_shows_picture();
  EXPECT_FALSE(end_question_shown());
  expect_cursor(6, 4);
  // The next Esc ends the drawing, with no save offered.
  ASSERT_TRUE(draw(keys_of("o") + times(3, RIGHT) + DOWN + ESC + ESC).ran_out_of_keys);
  EXPECT_TRUE(end_question_shown());
}

TEST_F(Tools, ThePreviewTakesTheColourAndBrushChosenMeanwhile) {
  ASSERT_TRUE(draw(keys_of("l") + RIGHT + keys_of("4e")).ran_out_of_keys);
  expect_overlaid(3, 3, 178, 12);
  expect_overlaid(4, 3, 178, 12);
  EXPECT_EQ(code_at(15, 7), 24);  // the marker under 4
  ASSERT_TRUE(draw(keys_of("l") + RIGHT + keys_of("4e") + ENTER).ran_out_of_keys);
  EXPECT_EQ(cells_holding({12, 178}), 2);
}

struct ShapeCase {
  const char* what;
  std::string key;
  int cells;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.what; }

class Shapes : public Tools, public ::testing::WithParamInterface<ShapeCase> {};

// From (3, 3) to (8, 6), whatever the pen, drawn by Enter or the key again.
TEST_P(Shapes, DrawFromTheAnchorToTheCursorAsOneStep) {
  const ShapeCase& c = GetParam();
  for (const std::vector<int>& pen : {std::vector<int>{}, keys_of("a")})
    for (const std::vector<int>& finish : {ENTER, keys_of(c.key)}) {
      ASSERT_TRUE(draw(pen + keys_of(c.key) + times(5, RIGHT) + times(3, DOWN) + finish).ran_out_of_keys);
      EXPECT_EQ(cells_holding(PEN), c.cells);
      EXPECT_EQ(cells_painted(), c.cells);
      EXPECT_EQ(picture().at(3, 3), PEN);
      EXPECT_EQ(picture().at(8, 6), PEN);
      expect_canvas_shows_picture();
      expect_cursor(8, 6);
      ASSERT_TRUE(draw(pen + keys_of(c.key) + times(5, RIGHT) + times(3, DOWN) + finish + UNDO).ran_out_of_keys);
      EXPECT_EQ(cells_painted(), 0);
      EXPECT_FALSE(session().picture_modified);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, Shapes,
                         ::testing::Values(ShapeCase{"line", "l", 6}, ShapeCase{"rectangle", "o", 6 + 6 + 2 + 2},
                                           ShapeCase{"filled rectangle", "O", 24}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return test_name(info.param.what); });

// From (3, 3) to (8, 6): the ellipse that fits the box, outline or filled,
// its preview first, drawn as one step.
TEST_F(Tools, EllipsesFitTheBoxFromTheAnchorToTheCursor) {
  struct Case {
    std::string key;
    std::vector<std::string> rows;
  };
  for (const Case& c : {Case{"g", {".####.", "#....#", "#....#", ".####."}},
                        Case{"G", {".####.", "######", "######", ".####."}}}) {
    SCOPED_TRACE(c.key);
    const std::vector<int> STRETCH = keys_of(c.key) + times(5, RIGHT) + times(3, DOWN);
    ASSERT_TRUE(draw(STRETCH).ran_out_of_keys);
    EXPECT_EQ(cells_painted(), 0);
    expect_overlaid(4, 3, 177, 15);
    expect_shown(3, 3);
    EXPECT_EQ(screen_text(3, 14, 6), "elipsa") << "the panel names the tool";
    ASSERT_TRUE(draw(STRETCH + ENTER).ran_out_of_keys);
    int cells = 0;
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 6; ++column) {
        const bool in = c.rows[row][column] == '#';
        cells += in;
        EXPECT_EQ(picture().at(3 + column, 3 + row) == PEN, in) << column << "," << row;
      }
    EXPECT_EQ(cells_painted(), cells);
    expect_canvas_shows_picture();
    expect_cursor(8, 6);
    EXPECT_EQ(session().tool, nullptr);
    ASSERT_TRUE(draw(STRETCH + ENTER + UNDO).ran_out_of_keys);
    EXPECT_EQ(cells_painted(), 0);
  }
}

// --- the block ----------------------------------------------------------------------

TEST_F(Tools, TheBlockShowsMarkedAndLeavesThePictureAsItWas) {
  const Picture start = start_picture();
  ASSERT_TRUE(draw_on(start, keys_of("v") + RIGHT + RIGHT + DOWN).ran_out_of_keys);
  EXPECT_TRUE(picture() == start);
  EXPECT_FALSE(session().picture_modified);
  // (3, 3) to (5, 4) on a light grey ground, black cells grey.
  expect_overlaid(3, 3, 176, 0x7C);
  expect_overlaid(4, 3, 16, 0x79);
  expect_overlaid(5, 3, ' ', 0x70);
  expect_overlaid(3, 4, 223, 0x72);
  expect_overlaid(5, 4, ' ', 0x70);
  expect_shown(6, 3);
  expect_shown(3, 5);
  expect_cursor(5, 4);

  // Dropped by v or Esc, the canvas shows the picture again; the arrows
  // paint once more.
  for (const std::vector<int>& drop : {keys_of("v"), ESC}) {
    ASSERT_TRUE(draw_on(start, keys_of("v") + RIGHT + RIGHT + DOWN + drop).ran_out_of_keys);
    expect_canvas_shows_picture();
    EXPECT_FALSE(end_question_shown());
    EXPECT_EQ(session().tool, nullptr);
    ASSERT_TRUE(draw_on(start, keys_of("v") + RIGHT + RIGHT + DOWN + drop + RIGHT).ran_out_of_keys);
    EXPECT_EQ(picture().at(6, 4), PEN);
  }
}

TEST_F(Tools, CopyingTheBlockSetsTheSystemsClipboardToItsText) {
  const Picture start = start_picture();
  ASSERT_TRUE(draw_on(start, keys_of("v") + RIGHT + DOWN + keys_of("y")).ran_out_of_keys);
  EXPECT_EQ(face->clipboard_texts, std::vector<std::string>{"\u2591\u25BA\n\u2580\u2588\n"});
}

// Shift+arrows, where the terminal tells Shift, stretch the block as the
// arrows do; while painting they paint as the arrows always have.
TEST_F(Tools, ShiftArrowsStretchTheBlockAsTheArrowsDo) {
  const Picture start = start_picture();
  const std::vector<int> SHIFT_RIGHT = modified_key({.shift = true}, RIGHT),
                         SHIFT_DOWN = modified_key({.shift = true}, DOWN);
  ASSERT_TRUE(draw_on(start, keys_of("v") + SHIFT_RIGHT + SHIFT_DOWN + keys_of("y")).ran_out_of_keys);
  EXPECT_TRUE(picture() == start);
  EXPECT_EQ(session().clipboard.columns, 2);
  EXPECT_EQ(session().clipboard.rows, 2);
  expect_cursor(4, 4);
  ASSERT_TRUE(draw_on(start, SHIFT_RIGHT + SHIFT_DOWN).ran_out_of_keys);
  EXPECT_EQ(picture().at(4, 3), PEN);
  EXPECT_EQ(picture().at(4, 4), PEN);
}

TEST_F(Tools, CopyKeepsTheBlockAndCutClearsItAsOneStepAndDropsIt) {
  const Picture start = start_picture();
  auto cell = [&](int column, int row) { return cell_of_words(start.at(column, row).colour, start.at(column, row).glyph); };
  const CellBlock COPIED{2, 2, {cell(3, 3), cell(4, 3), cell(3, 4), cell(4, 4)}};
  ASSERT_TRUE(draw_on(start, keys_of("v") + RIGHT + DOWN + keys_of("y")).ran_out_of_keys);
  EXPECT_TRUE(picture() == start);
  EXPECT_EQ(session().clipboard.columns, 2);
  EXPECT_EQ(session().clipboard.cells, COPIED.cells);
  EXPECT_EQ(session().tool, &BLOCK_TOOL);
  EXPECT_FALSE(session().picture_modified);

  ASSERT_TRUE(draw_on(start, keys_of("v") + RIGHT + DOWN + keys_of("x")).ran_out_of_keys);
  EXPECT_EQ(session().clipboard.cells, COPIED.cells);
  for (PicturePlace place : std::vector<PicturePlace>{{3, 3}, {4, 3}, {3, 4}, {4, 4}})
    EXPECT_EQ(picture().at(place.column, place.row), BLANK);
  EXPECT_EQ(cells_painted(), 0);
  EXPECT_TRUE(session().picture_modified);
  // Dropped: the cleared cells show as cleared, the panel names no tool.
  EXPECT_EQ(session().tool, nullptr);
  expect_canvas_shows_picture();
  EXPECT_EQ(screen_text(3, 14, 20), std::string(20, ' '));
  expect_cursor(4, 4);

  // A second x, or a y, finds no block: the clipboard keeps what was cut.
  for (const char* after : {"x", "y"}) {
    ASSERT_TRUE(draw_on(start, keys_of("v") + RIGHT + DOWN + keys_of("x") + keys_of(after)).ran_out_of_keys);
    EXPECT_EQ(session().clipboard.cells, COPIED.cells) << after;
    ASSERT_TRUE(draw_on(start, keys_of("v") + RIGHT + DOWN + keys_of("x") + keys_of(after) + RIGHT + keys_of("b") + ENTER)
                    .ran_out_of_keys);
    EXPECT_EQ(picture().at(5, 4), start.at(3, 3)) << after;
    EXPECT_EQ(picture().at(6, 5), start.at(4, 4)) << after;
  }

  ASSERT_TRUE(draw_on(start, keys_of("v") + RIGHT + DOWN + keys_of("x") + UNDO).ran_out_of_keys);
  EXPECT_TRUE(picture() == start);
  expect_canvas_shows_picture();
  EXPECT_FALSE(session().picture_modified);
}

TEST_F(Tools, FillAndMirrorsChangeTheBlockWhichStaysMarked) {
  const Picture start = start_picture();
  const std::vector<int> BLOCK = keys_of("v") + RIGHT + DOWN;
  struct Case {
    const char* key;
    Cell top_left, top_right, bottom_left, bottom_right;
  };
  // The block (3, 3) - (4, 4) holds ░ ► over ▀ █; mirrored, ► turns to ◄
  // and ▀ to ▄.
  for (const Case& c : {Case{"f", PEN, PEN, PEN, PEN},
                        Case{"j", {9, 17}, start.at(3, 3), start.at(4, 4), {2, 223}},
                        Case{"J", {2, 220}, start.at(4, 4), start.at(3, 3), start.at(4, 3)},
                        Case{"jj", start.at(3, 3), start.at(4, 3), start.at(3, 4), start.at(4, 4)}}) {
    ASSERT_TRUE(draw_on(start, BLOCK + keys_of(c.key)).ran_out_of_keys) << c.key;
    EXPECT_EQ(picture().at(3, 3), c.top_left) << c.key;
    EXPECT_EQ(picture().at(4, 3), c.top_right) << c.key;
    EXPECT_EQ(picture().at(3, 4), c.bottom_left) << c.key;
    EXPECT_EQ(picture().at(4, 4), c.bottom_right) << c.key;
    EXPECT_EQ(session().tool, &BLOCK_TOOL) << c.key;
    EXPECT_EQ(attr_at(canvas_x(3), canvas_y(3)) & 0x70, 0x70) << c.key;
    expect_cursor(4, 4);
    // Each is one step: undone after the block is dropped.
    ASSERT_TRUE(draw_on(start, BLOCK + keys_of(c.key) + ESC + UNDO).ran_out_of_keys) << c.key;
    if (std::string(c.key) != "jj") {
      EXPECT_TRUE(picture() == start) << c.key;
    }
    expect_canvas_shows_picture();
  }
}

TEST_F(Tools, BlockKeysWithoutABlockAndOtherToolsKeysInOneDoNothing) {
  const Picture start = start_picture();
  ASSERT_TRUE(draw_on(start, keys_of("yxjJ\r") + ESC).ran_out_of_keys);
  EXPECT_TRUE(picture() == start);
  EXPECT_TRUE(session().clipboard.cells.empty());
  EXPECT_TRUE(end_question_shown());
  // In a block: the shapes' keys, paste, clear and undo wait till it is dropped.
  ASSERT_TRUE(draw_on(start, RIGHT + keys_of("v") + DOWN + keys_of("loObcuU")).ran_out_of_keys);
  EXPECT_EQ(session().tool, &BLOCK_TOOL);
  EXPECT_EQ(picture().at(4, 3), PEN);
  EXPECT_EQ(code_at(12, 10), 'c');  // the panel was not drawn again by a clear
  EXPECT_EQ(session().history.steps_done(), 1u);
}

// --- paste ------------------------------------------------------------------------

TEST_F(Tools, PasteFloatsAtTheCursorMovesWithTheArrowsAndEnterStampsIt) {
  const Picture start = start_picture();
  const std::vector<int> COPY = keys_of("v") + RIGHT + DOWN + keys_of("y") + ESC + keys_of("a");
  const std::vector<int> FLOATING = COPY + times(6, RIGHT) + keys_of("b") + RIGHT;
  ASSERT_TRUE(draw_on(start, FLOATING).ran_out_of_keys);
  // Floating at (11, 4): the picture as it was, the clipboard shown over it
  // blinking, as floating.
  EXPECT_TRUE(picture() == start);
  expect_overlaid(11, 4, 176, 0x80 | 12);
  expect_overlaid(12, 4, 16, 0x80 | 9);
  expect_overlaid(11, 5, 223, 0x80 | 2);
  expect_overlaid(12, 5, 219, 0x80 | 14);
  expect_shown(10, 4);  // where it floated a step before
  expect_cursor(11, 4);

  ASSERT_TRUE(draw_on(start, FLOATING + ENTER + RIGHT + RIGHT + ENTER).ran_out_of_keys);
  for (int column : {11, 13}) {
    EXPECT_EQ(picture().at(column, 4), start.at(3, 3)) << column;
    EXPECT_EQ(picture().at(column + 1, 4), start.at(4, 3)) << column;
    EXPECT_EQ(picture().at(column, 5), start.at(3, 4)) << column;
    EXPECT_EQ(picture().at(column + 1, 5), start.at(4, 4)) << column;
  }
  EXPECT_EQ(session().tool, &PASTE_TOOL);
  EXPECT_TRUE(session().picture_modified);
  // Each stamp is one step; b or Esc drops the paste.
  for (const std::vector<int>& drop : {keys_of("b"), ESC}) {
    ASSERT_TRUE(draw_on(start, FLOATING + ENTER + RIGHT + RIGHT + ENTER + drop + UNDO).ran_out_of_keys);
    EXPECT_EQ(session().tool, nullptr);
    EXPECT_EQ(picture().at(13, 4), BLANK);
    EXPECT_EQ(picture().at(12, 4), start.at(4, 3));
    expect_canvas_shows_picture();
    EXPECT_FALSE(end_question_shown());
    ASSERT_TRUE(draw_on(start, FLOATING + ENTER + RIGHT + RIGHT + ENTER + drop + UNDO + UNDO).ran_out_of_keys);
    EXPECT_TRUE(picture() == start);
    EXPECT_FALSE(session().picture_modified);
  }
}

TEST_F(Tools, PasteIsClippedAtTheCanvasEdgeAndWithoutAClipboardDoesNothing) {
  const Picture start = start_picture();
  ASSERT_TRUE(draw_on(start, keys_of("b") + RIGHT).ran_out_of_keys);
  EXPECT_EQ(session().tool, nullptr);
  EXPECT_EQ(picture().at(4, 3), PEN);
  // Two by two, taken from the block's corner (4, 4) round the edges to the
  // canvas's last cell (53, 22): only its top left cell is stamped.
  ASSERT_TRUE(draw_on(start, keys_of("v") + RIGHT + DOWN + keys_of("y") + ESC + keys_of("a") + times(4, UP) +
                                 times(4, LEFT) + keys_of("b") + ENTER + ESC)
                  .ran_out_of_keys);
  Picture expected = start;
  expected.at(PICTURE_COLUMNS, PICTURE_ROWS) = start.at(3, 3);
  EXPECT_TRUE(picture() == expected);
  expect_canvas_shows_picture();
}

TEST_F(Tools, TheClipboardLastsIntoTheNextDrawing) {
  const Picture start = start_picture();
  // Copied, the drawing ended unchanged; "n" to ending, then a new drawing.
  ASSERT_TRUE(draw_on(start, keys_of("v") + RIGHT + keys_of("y") + ESC + ESC + keys_of("n1b\r")).ran_out_of_keys);
  EXPECT_EQ(picture().at(3, 3), start.at(3, 3));
  EXPECT_EQ(picture().at(4, 3), start.at(4, 3));
  EXPECT_EQ(cells_painted(), 2);
}

// --- the colour picker ------------------------------------------------------------------

TEST_F(Tools, PickerTakesColourAndBrushAndMovesTheMarker) {
  Picture start = start_picture();
  ASSERT_TRUE(draw_on(start, keys_of("i") + RIGHT).ran_out_of_keys);
  EXPECT_EQ(session().current_colour, 12);
  EXPECT_EQ(session().current_brush, 176);
  EXPECT_EQ(code_at(15, 7), 24);  // under 4
  EXPECT_EQ(code_at(18, 7), 219);
  EXPECT_EQ(picture().at(4, 3), (Cell{12, 176}));
  // A colour the panel lacks stays out, and the marker with it; a glyph that is
  // no brush likewise.
  start.at(3, 3) = {3, 178};
  ASSERT_TRUE(draw_on(start, keys_of("i")).ran_out_of_keys);
  EXPECT_EQ(session().current_colour, 15);
  EXPECT_EQ(session().current_brush, 178);
  EXPECT_EQ(code_at(18, 7), 24);
  start.at(3, 3) = {0, 16};
  ASSERT_TRUE(draw_on(start, keys_of("i")).ran_out_of_keys);
  EXPECT_EQ(session().current_colour, 0);
  EXPECT_EQ(session().current_brush, 177);
  EXPECT_EQ(code_at(14, 8), 27);  // the eraser's arrow
  EXPECT_FALSE(session().picture_modified);
}

// --- the help screen ----------------------------------------------------------------------

TEST_F(Tools, HelpShowsOverTheScreenAndAnyKeyPutsItBackWithoutActing) {
  const Picture start = start_picture();
  const std::vector<int> BEFORE = RIGHT + keys_of("l") + RIGHT;  // a line's preview under the box
  ASSERT_TRUE(draw_on(start, BEFORE).ran_out_of_keys);
  const ScreenShot before = ScreenShot::now();
  ASSERT_TRUE(draw_on(start, BEFORE + F1).ran_out_of_keys);
  EXPECT_NE(ScreenShot::now(), before);
  EXPECT_NE(screen_text(1, 2, 80).find(" BAZGR: klawisze rysowania "), std::string::npos);
  for (const std::vector<int>& closing : {keys_of("c"), ENTER, ESC, RIGHT, F1, keys_of("x")}) {
    ASSERT_TRUE(draw_on(start, BEFORE + F1 + closing).ran_out_of_keys);
    EXPECT_EQ(ScreenShot::now(), before);
    EXPECT_EQ(session().cursor, (ArtPlace{4, 2}));
    EXPECT_EQ(session().tool, &LINE_TOOL);
    EXPECT_FALSE(end_question_shown());
  }
  // Typed, F1's scan code is a semicolon, which does nothing.
  ASSERT_TRUE(draw_on(start, BEFORE + keys_of(";")).ran_out_of_keys);
  EXPECT_EQ(ScreenShot::now(), before);
}

// --- extended keys --------------------------------------------------------------------------

struct ExtendedCase {
  const char* what;
  int scan;  // the code of a tool's key
};

void PrintTo(const ExtendedCase& c, std::ostream* out) { *out << c.what; }

class ExtendedKeys : public Tools, public ::testing::WithParamInterface<ExtendedCase> {};

// After the extended key the arrow paints as ever: no tool began, nothing
// else changed.
TEST_P(ExtendedKeys, StartNoTool) {
  const ExtendedCase& c = GetParam();
  const Picture start = start_picture();
  // Something copied, so that paste would have something to float.
  const std::vector<int> COPIED = keys_of("v") + RIGHT + keys_of("y") + ESC;
  ASSERT_TRUE(draw_on(start, COPIED + extended_key(c.scan) + DOWN).ran_out_of_keys);
  EXPECT_EQ(session().tool, nullptr);
  Picture expected = start;
  expected.at(4, 4) = PEN;
  EXPECT_TRUE(picture() == expected);
  EXPECT_EQ(session().current_colour, 15);
  EXPECT_EQ(session().current_brush, 177);
  expect_canvas_shows_picture();
  // Nor does it act on a block.
  ASSERT_TRUE(draw_on(start, keys_of("v") + RIGHT + extended_key(c.scan)).ran_out_of_keys);
  EXPECT_TRUE(picture() == start);
  EXPECT_TRUE(session().clipboard.cells.empty());
  EXPECT_EQ(session().tool, &BLOCK_TOOL);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ExtendedKeys,
    ::testing::Values(ExtendedCase{"End is O", 79}, ExtendedCase{"Ctrl PgDn is v", 118},
                      ExtendedCase{"Alt 1 is x", 120}, ExtendedCase{"Alt 2 is y", 121},
                      ExtendedCase{"Alt F2 is i", 105}, ExtendedCase{"Alt F3 is j", 106},
                      ExtendedCase{"Alt F5 is l", 108}, ExtendedCase{"Alt F8 is o", 111},
                      ExtendedCase{"Ctrl F5 is b", 98}, ExtendedCase{"Ctrl F9 is f", 102},
                      ExtendedCase{"Alt keypad minus is J", 74}, ExtendedCase{"Enter s code", 13}),
    [](const ::testing::TestParamInfo<ExtendedCase>& info) { return test_name(info.param.what); });

// --- the mouse -------------------------------------------------------------------------------

TEST_F(Tools, WithALineArmedTheMouseAnchorsDragsAndDraws) {
  const std::vector<int> ARMED = keys_of("l") + press(30, 5) + drag(36, 8);
  ASSERT_TRUE(draw(ARMED).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 0);
  expect_overlaid(5, 4, 177, 15);
  expect_overlaid(11, 7, 177, 15);
  expect_shown(3, 3);  // the anchor the key set, moved by the press
  ASSERT_TRUE(draw(ARMED + drag(40, 9) + release(40, 9)).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 11);
  EXPECT_EQ(picture().at(5, 4), PEN);
  EXPECT_EQ(picture().at(15, 8), PEN);
  expect_canvas_shows_picture();
  expect_cursor(15, 8);
  EXPECT_EQ(session().tool, nullptr);
  ASSERT_TRUE(draw(ARMED + drag(40, 9) + release(40, 9) + UNDO).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 0);
  // Dragged off the canvas, the end stays on its edge.
  ASSERT_TRUE(draw(keys_of("O") + press(70, 20) + drag(79, 25) + release(80, 25)).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), (53 - 45 + 1) * (22 - 19 + 1));
  EXPECT_EQ(code_at(79, 20), 186);
}

TEST_F(Tools, WithABlockArmedTheMouseMarksItForTheBlocksKeys) {
  const Picture start = start_picture();
  ASSERT_TRUE(draw_on(start, keys_of("v") + press(28, 4) + drag(29, 5) + release(29, 5) + keys_of("y")).ran_out_of_keys);
  EXPECT_EQ(session().tool, &BLOCK_TOOL);
  EXPECT_EQ(session().clipboard.cells,
            (std::vector<ArtCell>{document_of_picture(start).at(2, 2), document_of_picture(start).at(3, 2),
                                  document_of_picture(start).at(2, 3), document_of_picture(start).at(3, 3)}));
  EXPECT_TRUE(picture() == start);
  // A paste follows the mouse and the release stamps it.
  ASSERT_TRUE(draw_on(start, keys_of("v") + RIGHT + keys_of("y") + ESC + keys_of("b") + press(40, 10) +
                                 drag(45, 12) + release(45, 12))
                  .ran_out_of_keys);
  EXPECT_EQ(picture().at(20, 11), start.at(3, 3));
  EXPECT_EQ(picture().at(21, 11), start.at(4, 3));
  EXPECT_EQ(picture().at(15, 9), BLANK);
  EXPECT_EQ(session().tool, &PASTE_TOOL);
  expect_cursor(20, 11);
}

TEST_F(Tools, PanelSignsStillActWithAToolAndEscsSignDropsIt) {
  ASSERT_TRUE(draw(keys_of("l") + RIGHT + click(15, 6) + click(13, 12)).ran_out_of_keys);
  EXPECT_EQ(session().current_colour, 12);
  EXPECT_EQ(session().tool, nullptr);
  EXPECT_FALSE(end_question_shown());
  EXPECT_EQ(cells_painted(), 0);
  expect_canvas_shows_picture();
}

}  // namespace
