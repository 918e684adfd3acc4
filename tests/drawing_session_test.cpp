// The drawing session's parts on their own: the tools' cells as tables, apply
// on the scripted face, and the key table the drawing loop dispatches by.
#include <cstdlib>
#include <set>

#include "drawing_keys.h"
#include "drawing_session.h"
#include "scenario.h"
#include "tools.h"

// Stands outside the unnamed namespace because GoogleTest looks for PrintTo in the namespace of
// the printed type.
void PrintTo(const Place& place, std::ostream* out) { *out << "(" << place.column << ", " << place.row << ")"; }
void PrintTo(const ChangedCell& change, std::ostream* out) {
  PrintTo(change.place, out);
  *out << " = {" << change.cell.colour << ", " << change.cell.glyph << "}";
}

namespace {

const Cell CLEARED{CLEAR_COLOUR, CLEAR_GLYPH};

// --- the tools ----------------------------------------------------------------

TEST(PaintedCells, AreTheCursorsCellInTheColourAndBrush) {
  struct Case {
    Place cursor;
    std::uint16_t colour;
    std::int16_t brush;
  };
  // Besides a cell in the middle, the cases take two opposite corners of the canvas, which is 53
  // columns by 22 rows.
  for (Case c : {Case{{3, 3}, 15, 177}, Case{{1, 1}, 0, 176}, Case{{53, 22}, 9, 219}}) {
    Picture p = cleared_picture();
    DrawingSession session{p};
    session.cursor = c.cursor;
    session.current_brush = c.brush;
    // The colour is the one passed in, not the session's current colour, while cursor and brush
    // come from the session.
    EXPECT_EQ(painted_cells(session, c.colour),
              (Changes{{c.cursor, {c.colour, static_cast<std::uint16_t>(c.brush)}}}));
    // The tool just lists its changes; storing them in the picture is left to apply.
    EXPECT_TRUE(p == cleared_picture());
  }
}

TEST(ClearCells, ListEveryCellNotClearedRowByRow) {
  Picture p = cleared_picture();
  DrawingSession session{p};
  EXPECT_TRUE(clear_cells(session).empty());

  // The cells are set out of order, and the list must still come by row and then by column: {2,
  // 1}, {1, 5}, {10, 5}, {53, 22}.
  p.at(53, 22) = {15, 177};
  p.at(2, 1) = {0, 176};      // black, but not a cleared cell
  p.at(10, 5) = {0x100, 219};  // looks cleared, holds other words
  p.at(1, 5) = {4, 219};
  EXPECT_EQ(clear_cells(session), (Changes{{{2, 1}, CLEARED}, {{1, 5}, CLEARED}, {{10, 5}, CLEARED},
                                           {{53, 22}, CLEARED}}));
}

// From `from` to `to` one neighbouring cell at a time, as many steps as the
// longer side, never stepping back.
TEST(LineAfter, GoesCellByCellToTheEndInEveryDirection) {
  const Place FROM{20, 10};
  // The targets cover the start itself, straight lines, flat and steep slopes, and two places off
  // the canvas, since the line is cut to the canvas later, in stroke_cells.
  for (Place to : {Place{20, 10}, Place{27, 10}, Place{13, 10}, Place{20, 3}, Place{20, 21}, Place{26, 8},
                   Place{22, 20}, Place{11, 14}, Place{17, 1}, Place{30, 20}, Place{0, 0}, Place{60, 11}}) {
    std::vector<Place> line = line_after(FROM, to);
    int dx = to.column - FROM.column, dy = to.row - FROM.row;
    // The longer side sets the count: to {26, 8} it is 6 columns against 2 rows, so 6 cells, and
    // to the start itself none.
    ASSERT_EQ(static_cast<int>(line.size()), std::max(std::abs(dx), std::abs(dy))) << to.column << "," << to.row;
    if (line.empty()) continue;
    EXPECT_EQ(line.back(), to);
    Place before = FROM;
    for (Place at : line) {
      int step_x = at.column - before.column, step_y = at.row - before.row;
      EXPECT_LE(std::abs(step_x), 1);
      EXPECT_LE(std::abs(step_y), 1);
      EXPECT_NE(at, before);
      // A step may stand still along an axis but not go against the line: to {22, 20} the line
      // takes 10 steps and moves sideways in 2 of them.
      EXPECT_TRUE(step_x == 0 || (step_x > 0) == (dx > 0));
      EXPECT_TRUE(step_y == 0 || (step_y > 0) == (dy > 0));
      before = at;
    }
  }
  // The starting cell is left out and the end is included, so joined lines do not list their
  // common cell twice.
  EXPECT_EQ(line_after({1, 1}, {4, 1}), (std::vector<Place>{{2, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(line_after({5, 5}, {2, 2}), (std::vector<Place>{{4, 4}, {3, 3}, {2, 2}}));
}

TEST(StrokeCells, KeepTheCanvasPartOfTheLineInTheStrokesColour) {
  Picture p = cleared_picture();
  DrawingSession session{p};
  session.current_colour = 12;
  session.current_brush = 176;
  // The stroke was last at {50, 1}, so going to column 56 lists columns 51 to 56, of which 54 and
  // beyond fall off the canvas.
  session.stroke = {true, false, {50, 1}};
  EXPECT_EQ(stroke_cells(session, {56, 1}),
            (Changes{{{51, 1}, {12, 176}}, {{52, 1}, {12, 176}}, {{53, 1}, {12, 176}}}));
  // Off the canvas all the way: nothing.
  session.stroke.last = {0, 0};
  EXPECT_TRUE(stroke_cells(session, {0, 5}).empty());
  // The right button paints black.
  session.stroke = {true, true, {1, 22}};
  // Rows 23 and 24 lie below the last row, 22, so nothing is left of this line.
  EXPECT_EQ(stroke_cells(session, {1, 24}), (Changes{}));
  // The stroke still starts from {1, 22}, since stroke_cells does not move it on. The cell gets
  // colour 0 although the current colour is 12.
  EXPECT_EQ(stroke_cells(session, {2, 21}), (Changes{{{2, 21}, {0, 176}}}));
}

TEST(StartDrawing, SetsEverythingAfreshButThePictureAndTheClipboard) {
  Picture p = cleared_picture();
  DrawingSession session{p};
  // Gives the session values unlike those of a fresh drawing, so that a field start_drawing
  // forgets shows up below.
  session.cursor = {40, 20};
  session.current_brush = 219;
  session.current_colour = 0;
  session.pen_down = false;
  session.picture_modified = true;
  session.history.begin_step();
  session.history.record({{1, 1}, {1, 219}}, CLEARED);
  session.history.end_step({1, 1});
  session.stroke = {true, true, {5, 5}};
  session.clipboard = {1, 2, {Cell{4, 219}, Cell{5, 176}}};

  start_drawing(session);
  // The session refers to the caller's picture and must still refer to the same one.
  EXPECT_EQ(&session.picture, &p);
  // These are screen coordinates: the canvas lies 25 columns to the right and 1 row down, so 28
  // and 4 are the canvas cell {3, 3}.
  EXPECT_EQ(session.cursor_x(), 28);
  EXPECT_EQ(session.cursor_y(), 4);
  EXPECT_EQ(session.current_brush, 177);
  EXPECT_EQ(session.current_colour, 15);
  EXPECT_TRUE(session.pen_down);
  EXPECT_FALSE(session.picture_modified);
  EXPECT_EQ(session.history.steps_done(), 0u);
  EXPECT_FALSE(session.stroke.active);
  EXPECT_EQ(session.tool, Tool::PAINTING);
  EXPECT_EQ(session.clipboard.cells, (std::vector<Cell>{Cell{4, 219}, Cell{5, 176}}));
}

// --- apply ----------------------------------------------------------------------

// The canvas as the screen shows it.
struct CanvasShown {
  // Canvas places count from 1 and the arrays from 0, hence the subtraction wherever they are
  // indexed.
  std::uint8_t codes[PICTURE_COLUMNS][PICTURE_ROWS];
  std::uint8_t attrs[PICTURE_COLUMNS][PICTURE_ROWS];
  // Copies codes and attributes out of the screen, so a showing taken earlier can be compared
  // after the screen has changed.
  static CanvasShown now() {
    CanvasShown shown;
    for (int row = 1; row <= PICTURE_ROWS; ++row)
      for (int column = 1; column <= PICTURE_COLUMNS; ++column) {
        shown.codes[column - 1][row - 1] = code_at(canvas_x(column), canvas_y(row));
        shown.attrs[column - 1][row - 1] = attr_at(canvas_x(column), canvas_y(row));
      }
    return shown;
  }
  // The cells that differ from another showing.
  std::vector<Place> differing(const CanvasShown& other) const {
    std::vector<Place> places;
    for (int row = 1; row <= PICTURE_ROWS; ++row)
      for (int column = 1; column <= PICTURE_COLUMNS; ++column)
        if (codes[column - 1][row - 1] != other.codes[column - 1][row - 1] ||
            attrs[column - 1][row - 1] != other.attrs[column - 1][row - 1])
          places.push_back({column, row});
    return places;
  }
};

class Apply : public ::testing::Test {
 protected:
  // Runs the steps on the scripted face over a patterned picture on the canvas.
  template <typename Steps>
  void on_canvas_run(Steps steps) {
    // The script is empty, so the steps must not wait for a key.
    ScriptFace face({});
    bool ran = false;
    run_script(face, [&] {
      clear_window();
      // The session below refers to this global picture, so the tests can check either of them.
      picture = patterned_picture(4);
      render_picture(CANVAS_OFFSET, 0);
      DrawingSession session{picture};
      // The tests rely on this cursor and colour: undo must return to {10, 5}, and the screen's
      // attribute must end as 12.
      session.cursor = {10, 5};
      session.current_colour = 12;
      steps(session);
      ran = true;
      return 0;
    });
    // The checks inside the steps would be silently skipped if the run ended early, so reaching
    // the end is checked too.
    EXPECT_TRUE(ran);
  }
};

TEST_F(Apply, StoresAndShowsExactlyTheChangedCellsAsOneStepAndPutsThePenBack) {
  // The second change has the glyph 0x1B0, wider than a byte: the picture must keep the whole word
  // while the screen shows 0xB0.
  const Changes CHANGES = {{{1, 1}, {14, 219}}, {{53, 22}, {0x8C, 0x1B0}}, {{30, 12}, {2, 176}}};
  on_canvas_run([&](DrawingSession& session) {
    // A copy, because apply changes the global picture in place.
    const Picture before = picture;
    const CanvasShown shown_before = CanvasShown::now();
    apply(session, CHANGES);

    Picture expected = before;
    for (const ChangedCell& change : CHANGES) expected.at(change.place.column, change.place.row) = change.cell;
    EXPECT_TRUE(picture == expected);
    // The places come in reading order, not in the order of CHANGES, where {53, 22} stands second.
    EXPECT_EQ(CanvasShown::now().differing(shown_before), (std::vector<Place>{{1, 1}, {30, 12}, {53, 22}}));
    EXPECT_EQ(code_at(canvas_x(53), canvas_y(22)), 0xB0);  // low bytes shown
    EXPECT_EQ(attr_at(canvas_x(53), canvas_y(22)), 0x8C);
    EXPECT_EQ(where_x(), session.cursor_x());
    EXPECT_EQ(where_y(), session.cursor_y());
    // The cells were written in their own colours; afterwards the attribute must be the session's
    // current colour again.
    EXPECT_EQ(screen().attr(), 12);
    EXPECT_TRUE(session.picture_modified);
    EXPECT_EQ(session.history.steps_done(), 1u);

    // Undone from elsewhere: the cells and the cursor are back as they were.
    const CanvasShown shown_after = CanvasShown::now();
    // Moved away first, so that the cursor's return to {10, 5} can be the work of undo alone.
    session.cursor = {40, 20};
    undo(session);
    EXPECT_TRUE(picture == before);
    EXPECT_EQ(CanvasShown::now().differing(shown_before), std::vector<Place>{});
    EXPECT_EQ(session.cursor, (Place{10, 5}));
    EXPECT_EQ(where_x(), session.cursor_x());
    // Undoing the one step made leads back to the unmodified picture, so the mark goes as well,
    // and redo sets it again.
    EXPECT_FALSE(session.picture_modified);
    redo(session);
    EXPECT_TRUE(picture == expected);
    EXPECT_EQ(CanvasShown::now().differing(shown_after), std::vector<Place>{});
    EXPECT_TRUE(session.picture_modified);
  });
}

TEST_F(Apply, APaintedCellLeavesTheCursorRightOfIt) {
  on_canvas_run([&](DrawingSession& session) {
    apply(session, painted_cells(session, 12), CursorAfter::BESIDE_PAINTED_CELL);
    // With this last argument the cursor stays one column past the painted cell, where a written
    // character leaves it. Without the argument, as in the test above, it returns to the session's
    // cursor.
    EXPECT_EQ(where_x(), session.cursor_x() + 1);
    EXPECT_EQ(where_y(), session.cursor_y());
    EXPECT_EQ(code_at(session.cursor_x(), session.cursor_y()), 177);
    EXPECT_EQ(screen().attr(), 12);
  });
}

TEST_F(Apply, RecordedPartsMakeOneStepUntilClosed) {
  on_canvas_run([&](DrawingSession& session) {
    const Picture before = picture;
    // Where apply makes one finished step of its changes, these five cells are recorded one at a
    // time and the step stays open until close_step.
    for (int column = 1; column <= 5; ++column) {
      Changes cell = {{{column, 2}, {9, 219}}};
      record_changes(session, cell);
      write_cells(session, cell);
    }
    EXPECT_TRUE(session.history.step_open());
    undo(session);  // nothing while the step is open
    EXPECT_EQ(picture.at(5, 2), (Cell{9, 219}));
    close_step(session);
    // One undo takes back all five cells, which leaves no step done.
    undo(session);
    EXPECT_TRUE(picture == before);
    EXPECT_EQ(session.history.steps_done(), 0u);
  });
}

// --- the key table ------------------------------------------------------------------

TEST(DrawingKeys, EachCodeHasOneRow) {
  // Taken by reference, because the check below compares addresses and a copy would have another
  // one.
  for (const DrawingKey& key : drawing_keys()) {
    // A lookup gives back one row, so if two rows answered to the same code, at least one of them
    // would not find itself.
    EXPECT_EQ(drawing_key(key.code, key.scan_only, key.needs_tool), &key) << key.code;
    EXPECT_STRNE(key.description, "") << key.code;
  }
}

TEST(DrawingKeys, TheScanCodeOfAnExtendedKeyActsAsTheKeyOfItsCode) {
  struct Case {
    const char* what;
    int code;
    DrawingAction action;
    int value;
  };
  // The numbers are second codes of extended keys and also ASCII characters: 65 is F7 and a typed
  // A, 48 is Alt+B and a typed 0.
  for (Case c : {Case{"up", SCAN_UP, DrawingAction::MOVE_UP, 0}, Case{"down", SCAN_DOWN, DrawingAction::MOVE_DOWN, 0},
                 Case{"left", SCAN_LEFT, DrawingAction::MOVE_LEFT, 0},
                 Case{"right", SCAN_RIGHT, DrawingAction::MOVE_RIGHT, 0},
                 Case{"F7", 65, DrawingAction::FLIP_PEN, 0}, Case{"F9", 67, DrawingAction::CLEAR, 0},
                 Case{"Ctrl+Home", 119, DrawingAction::CHOOSE_BRUSH, 176},
                 Case{"Alt+B", 48, DrawingAction::CHOOSE_COLOUR, 0}, Case{"Alt+N", 49, DrawingAction::CHOOSE_COLOUR, 1},
                 Case{"Alt+M", 50, DrawingAction::CHOOSE_COLOUR, 2}, Case{"Ctrl+End", 117, DrawingAction::UNDO, 0},
                 Case{"Shift+F2", 85, DrawingAction::REDO, 0}}) {
    // Either way of arriving, as a scan code or as typed, must lead to the same action and value.
    for (bool scan_code : {true, false}) {
      const DrawingKey* key = drawing_key(c.code, scan_code);
      ASSERT_NE(key, nullptr) << c.what << " " << scan_code;
      EXPECT_EQ(key->action, c.action) << c.what;
      EXPECT_EQ(key->value, c.value) << c.what;
    }
  }
}

TEST(DrawingKeys, DeadKeysFindNoRow) {
  // The small letters are dead although their capitals share the arrows' codes. Enter, 13, finds
  // nothing because no tool is said to be active. The int{} keeps the list to one type, which the
  // loop needs to deduce it.
  for (int code : {int{'h'}, int{'k'}, int{'m'}, int{'p'}, int{'Q'}, int{'W'}, int{'E'}, int{'R'}, 0, 13, int{' '}})
    for (bool scan_code : {true, false}) EXPECT_EQ(drawing_key(code, scan_code), nullptr) << code << " " << scan_code;
}

TEST(DrawingKeys, ATypedOnlyKeyTakesNoScanCode) {
  // A table of its own checks the rule of find_key apart from the rows of the real table. The last
  // row is not typed_only, so it answers to both kinds of code.
  const DrawingKey TABLE[] = {{.code = 'f', .action = DrawingAction::CLEAR, .typed_only = true},
                              {.code = 'O', .action = DrawingAction::UNDO, .typed_only = true},
                              {.code = 'a', .action = DrawingAction::FLIP_PEN}};
  EXPECT_EQ(find_key(TABLE, 'f', false), &TABLE[0]);
  EXPECT_EQ(find_key(TABLE, 'f', true), nullptr);
  EXPECT_EQ(find_key(TABLE, 'O', false), &TABLE[1]);
  EXPECT_EQ(find_key(TABLE, 'O', true), nullptr);  // End is 0, 79
  EXPECT_EQ(find_key(TABLE, 'a', true), &TABLE[2]);
  EXPECT_EQ(find_key(TABLE, 'x', false), nullptr);
}

// The tools' keys did nothing before: each acts only when typed, so that no
// extended key's scan code starts a tool (End is 0, 79 "O"; Ctrl+PgDn 0, 118
// "v"). F1 is a scan code only; Enter and the block's keys need a tool.
TEST(DrawingKeys, TheToolsKeysActOnlyAsTyped) {
  struct Case {
    int code;
    DrawingAction action;
    bool needs_tool;
  };
  for (Case c : {Case{'f', DrawingAction::FILL, false}, Case{'l', DrawingAction::DRAW_LINE, false},
                 Case{'o', DrawingAction::DRAW_RECTANGLE, false},
                 Case{'O', DrawingAction::DRAW_FILLED_RECTANGLE, false}, Case{'v', DrawingAction::MARK_BLOCK, false},
                 Case{'y', DrawingAction::COPY_BLOCK, true}, Case{'x', DrawingAction::CUT_BLOCK, true},
                 Case{'j', DrawingAction::MIRROR_LEFT_RIGHT, true}, Case{'J', DrawingAction::MIRROR_TOP_BOTTOM, true},
                 Case{'b', DrawingAction::PASTE, false}, Case{'i', DrawingAction::PICK_COLOUR, false},
                 Case{13, DrawingAction::FINISH_TOOL, true}}) {
    // Asked with a tool active, which finds the rows that need a tool as well as those that do
    // not.
    const DrawingKey* typed = drawing_key(c.code, false, true);
    ASSERT_NE(typed, nullptr) << c.code;
    EXPECT_EQ(typed->action, c.action) << c.code;
    // Without a tool the rows that need one disappear, and the others must be the very same row as
    // before.
    EXPECT_EQ(drawing_key(c.code, false, false), c.needs_tool ? nullptr : typed) << c.code;
    // As a scan code none of these may find a row, whether a tool is active or not.
    for (bool tool_active : {false, true}) EXPECT_EQ(drawing_key(c.code, true, tool_active), nullptr) << c.code;
  }
  for (bool tool_active : {false, true}) {
    ASSERT_NE(drawing_key(SCAN_F1, true, tool_active), nullptr);
    EXPECT_EQ(drawing_key(SCAN_F1, true, tool_active)->action, DrawingAction::HELP);
    EXPECT_EQ(drawing_key(SCAN_F1, false, tool_active), nullptr);  // a typed ";"
  }
}

// Signs and markers stand on the panel, left of the canvas's frame, and no
// two share a cell.
TEST(DrawingKeys, SignsAndMarkersStandApartOnThePanel) {
  // Holds the cells used so far as column and row, across all keys, signs and markers alike.
  std::set<std::pair<int, int>> taken;
  for (const DrawingKey& key : drawing_keys())
    for (const PanelPlace& place : {key.sign, key.marker}) {
      // Row 0 means that the key has no such place on the panel.
      if (place.row == 0) continue;
      EXPECT_GE(place.first_column, 2) << key.code;
      EXPECT_LE(place.last_column, CANVAS.left - 2) << key.code;
      EXPECT_GE(place.row, CANVAS.top) << key.code;
      EXPECT_LE(place.row, CANVAS.bottom) << key.code;
      for (int column = place.first_column; column <= place.last_column; ++column)
        EXPECT_TRUE(taken.insert({column, place.row}).second) << key.code << " at " << column << "," << place.row;
    }
  // The ten colours that must have a key, each with a marker on the panel; 3 stands below for a
  // colour without one.
  for (int colour : {0, 1, 2, 8, 9, 11, 12, 13, 14, 15}) {
    const DrawingKey* key = key_of_colour(colour);
    ASSERT_NE(key, nullptr) << colour;
    EXPECT_NE(key->marker.row, 0) << colour;
  }
  EXPECT_EQ(key_of_colour(3), nullptr);
}

}  // namespace
