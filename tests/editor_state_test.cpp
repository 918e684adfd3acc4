// The editor's state on its own: starting a drawing, steps and strokes
// through the history, the picture mode's view drawing exactly what the state
// changed, and the key table the drawing loop dispatches by.
#include <cstdlib>
#include <set>

#include "drawing_keys.h"
#include "editor_state.h"
#include "picture_view.h"
#include "scenario.h"
#include "tool.h"

// GoogleTest finds this printer by argument-dependent lookup when a failed expectation shows a
// place, so it must stay outside the unnamed namespace below, in the namespace of ArtPlace itself.
void PrintTo(const ArtPlace& place, std::ostream* out) { *out << "(" << place.column << ", " << place.row << ")"; }

namespace {

// The cell of a colour word and a glyph word.
ArtCell words(std::uint16_t colour, std::uint16_t glyph) { return cell_of_words(colour, glyph); }

Edit cells_edit(std::vector<CellChange> cells) {
  Edit edit;
  edit.cells = std::move(cells);
  return edit;
}

TEST(StartDrawing, SetsEverythingAfreshButTheDocumentAndTheClipboard) {
  // The values set here differ from those expected afterwards, since one that was fresh already
  // would prove nothing: the brush is 219 against 177, the colour 0 against 15, the pen up against
  // down.
  EditorState state;
  state.document = cleared_document();
  state.viewport = picture_viewport();
  state.cursor = {40, 20};
  state.current_brush = 219;
  state.current_colour = 0;
  state.pen_down = false;
  apply_step(state, cells_edit({{{1, 1}, words(1, 219)}}));
  state.stroke = {true, true, {5, 5}};
  state.tool = &BLOCK_TOOL;
  state.clipboard = {1, 2, {words(4, 219), words(5, 176)}};
  const ArtPiece drawn = state.document;

  start_drawing(state);
  EXPECT_EQ(state.document, drawn);
  // cursor_x and cursor_y are screen coordinates, whereas state.cursor counts document places from
  // 0. With the canvas starting at screen column 26 and row 2, (28, 4) is the place (2, 2).
  EXPECT_EQ(state.cursor_x(), 28);
  EXPECT_EQ(state.cursor_y(), 4);
  EXPECT_EQ(state.current_brush, 177);
  EXPECT_EQ(state.current_colour, 15);
  EXPECT_TRUE(state.pen_down);
  EXPECT_FALSE(state.picture_modified);
  EXPECT_EQ(state.history.steps_done(), 0u);
  EXPECT_FALSE(state.stroke.active);
  EXPECT_EQ(state.tool, nullptr);
  EXPECT_EQ(state.clipboard.cells, (std::vector<ArtCell>{words(4, 219), words(5, 176)}));
}

// --- steps, strokes, undo and redo ----------------------------------------------------

TEST(Steps, AnEditIsOneStepUndoneToWhereItWasMadeOnADocumentOfAnySize) {
  EditorState state;
  state.mode = EditorMode::ART;
  state.document.columns = 300;
  state.document.rows = 1000;
  state.document.cells.assign(300 * 1000, BLANK_ART_CELL);
  const ArtPiece before = state.document;
  // The step remembers the cursor of the moment it is made. Moving to (3, 3) before the undo shows
  // that the cursor is brought back to (299, 999) and doesn't merely stay there.
  state.cursor = {299, 999};
  apply_step(state, cells_edit({{{299, 999}, {'A', 7, 1}}, {{0, 500}, {'B', 14, 0}}}));
  EXPECT_TRUE(state.picture_modified);
  EXPECT_EQ(state.document.at(299, 999), (ArtCell{'A', 7, 1}));
  apply_step(state, Edit{});  // no step
  // If the empty edit counted, the single undo below would take back only that and leave both
  // changed cells in the document.
  EXPECT_EQ(state.history.steps_done(), 1u);
  state.cursor = {3, 3};
  undo(state);
  EXPECT_EQ(state.document, before);
  EXPECT_EQ(state.cursor, (ArtPlace{299, 999}));
  EXPECT_FALSE(state.picture_modified);
  redo(state);
  EXPECT_EQ(state.document.at(0, 500), (ArtCell{'B', 14, 0}));
  EXPECT_TRUE(state.picture_modified);
}

// apply_to_stroke gathers its edits into one step that stays open until close_stroke_step. A
// single undo therefore takes back all five cells, and the cursor returns to (4, 1), where the
// last edit was made, not to the stroke's start at (0, 1).
TEST(Steps, AStrokeIsOneStepMadeWhereItEnds) {
  EditorState state;
  state.document = cleared_document();
  const ArtPiece before = state.document;
  for (int column = 0; column < 5; ++column) {
    state.cursor = {column, 1};
    apply_to_stroke(state, cells_edit({{{column, 1}, words(9, 219)}}));
  }
  EXPECT_TRUE(state.history.step_open());
  close_stroke_step(state);
  EXPECT_EQ(state.history.steps_done(), 1u);
  state.cursor = {30, 10};
  undo(state);
  EXPECT_EQ(state.document, before);
  EXPECT_EQ(state.cursor, (ArtPlace{4, 1}));
}

// --- the picture mode's view ------------------------------------------------------------

// The canvas as the screen shows it.
struct CanvasShown {
  std::vector<ScreenCell> cells;
  static CanvasShown now() {
    CanvasShown shown;
    for (int row = 1; row <= PICTURE_ROWS; ++row)
      for (int column = 1; column <= PICTURE_COLUMNS; ++column)
        shown.cells.push_back({code_at(canvas_x(column), canvas_y(row)), attr_at(canvas_x(column), canvas_y(row))});
    return shown;
  }
  // The document places whose cells differ from another showing.
  std::vector<ArtPlace> differing(const CanvasShown& other) const {
    // Relies on now gathering the cells row by row. With 53 columns, index 612 is column 612 % 53
    // = 29 and row 612 / 53 = 11. The places come out in reading order, whatever order the cells
    // were changed in.
    std::vector<ArtPlace> places;
    for (std::size_t i = 0; i < cells.size(); ++i)
      if (!(cells[i] == other.cells[i]))
        places.push_back({static_cast<int>(i) % PICTURE_COLUMNS, static_cast<int>(i) / PICTURE_COLUMNS});
    return places;
  }
};

// Runs the steps on the scripted face over a patterned picture on the canvas.
template <typename Steps>
void on_canvas_run(Steps steps) {
  // The script holds no keys, so the steps must not wait for one. ran is set only after they
  // return; a script that ended sooner fails the last expectation instead of passing with nothing
  // checked.
  ScriptFace face({});
  bool ran = false;
  run_script(face, [&] {
    clear_window();
    EditorState state;
    state.document = document_of_picture(patterned_picture(4));
    state.viewport = picture_viewport();
    // The picture is on the canvas before the view is made and the steps run, so the first
    // CanvasShown a test takes is the whole document and later differences come from the steps
    // alone.
    render_picture(state.document, CANVAS_OFFSET, 0);
    state.cursor = {9, 4};
    state.current_colour = 12;
    PictureView view = fresh_view(state);
    steps(state, view);
    ran = true;
    return 0;
  });
  EXPECT_TRUE(ran);
}

TEST(PictureView, DrawsExactlyTheChangedCellsAndPutsThePenBack) {
  // The first and last cell of the canvas and one between them, given out of reading order:
  // differing puts (29, 11) ahead of (52, 21). The glyph 0x1B0 is too large for a screen byte.
  const Edit CHANGES = cells_edit({{{0, 0}, words(14, 219)}, {{52, 21}, words(0x8C, 0x1B0)}, {{29, 11}, words(2, 176)}});
  on_canvas_run([&](EditorState& state, PictureView& view) {
    const CanvasShown shown_before = CanvasShown::now();
    apply_step(state, CHANGES);
    draw_picture_state(state, view);
    EXPECT_EQ(CanvasShown::now().differing(shown_before), (std::vector<ArtPlace>{{0, 0}, {29, 11}, {52, 21}}));
    EXPECT_EQ(code_at(canvas_x(53), canvas_y(22)), 0xB0);  // low bytes shown
    EXPECT_EQ(attr_at(canvas_x(53), canvas_y(22)), 0x8C);
    EXPECT_EQ(where_x(), state.cursor_x());
    EXPECT_EQ(where_y(), state.cursor_y());
    EXPECT_EQ(screen().attr(), 12);

    // Undone: the cells are shown as they were, and the cursor where it was.
    const CanvasShown shown_after = CanvasShown::now();
    // The cursor is moved away first, so that column canvas_x(10), which is place 9 counted from
    // 1, can only come from the undo.
    state.cursor = {39, 19};
    undo(state);
    draw_picture_state(state, view);
    EXPECT_EQ(CanvasShown::now().differing(shown_before), std::vector<ArtPlace>{});
    EXPECT_EQ(where_x(), canvas_x(10));
    redo(state);
    draw_picture_state(state, view);
    EXPECT_EQ(CanvasShown::now().differing(shown_after), std::vector<ArtPlace>{});
  });
}

TEST(PictureView, AToolsOverlayGoesAndTheCellsComeBackAsTheyLook) {
  on_canvas_run([&](EditorState& state, PictureView& view) {
    const CanvasShown shown_before = CanvasShown::now();
    use_tool(state, BLOCK_TOOL);
    // The block starts at the cursor and is stretched by 2 columns and 1 row. It covers 3 by 2
    // cells, hence the 6 that look different.
    move_tool(state, 2, 1);
    draw_picture_state(state, view);
    EXPECT_EQ(CanvasShown::now().differing(shown_before).size(), 6u);
    EXPECT_EQ(screen_text(3, 14, 4), "blok");
    leave_tool(state);
    draw_picture_state(state, view);
    EXPECT_EQ(CanvasShown::now().differing(shown_before), std::vector<ArtPlace>{});
    EXPECT_EQ(screen_text(3, 14, 4), "    ");
  });
}

TEST(PictureView, APaintedCellLeavesTheCursorWhereTheStateSays) {
  on_canvas_run([&](EditorState& state, PictureView& view) {
    // text_cursor, when set, says where the screen's cursor goes in place of the state's own. It
    // is one column to the right here, and drawing the painted cell must not pull it back.
    state.picture_screen.text_cursor = ScreenSpot{state.cursor_x() + 1, state.cursor_y()};
    apply_step(state, cells_edit({{state.cursor, words(12, 177)}}));
    draw_picture_state(state, view);
    EXPECT_EQ(where_x(), state.cursor_x() + 1);
    EXPECT_EQ(where_y(), state.cursor_y());
    EXPECT_EQ(code_at(state.cursor_x(), state.cursor_y()), 177);
    EXPECT_EQ(screen().attr(), 12);
  });
}

// --- the key table ------------------------------------------------------------------

TEST(DrawingKeys, EachCodeHasOneRow) {
  // Each row is looked up by its own code, way of typing and need of a tool, and its own address
  // must come back. Of two rows answering to the same three, one could not be found. key has to be
  // a reference, as a copy would have another address.
  for (const DrawingKey& key : drawing_keys()) {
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
  // An extended key's scan code is read as a character code: F7 sends 65, which is "A", the pen's
  // key, and Alt+B sends 48, which is "0", the eraser. Each code must thus find the same row
  // either way.
  for (Case c : {Case{"up", SCAN_UP, DrawingAction::MOVE_UP, 0}, Case{"down", SCAN_DOWN, DrawingAction::MOVE_DOWN, 0},
                 Case{"left", SCAN_LEFT, DrawingAction::MOVE_LEFT, 0},
                 Case{"right", SCAN_RIGHT, DrawingAction::MOVE_RIGHT, 0},
                 Case{"F7", 65, DrawingAction::FLIP_PEN, 0}, Case{"F9", 67, DrawingAction::CLEAR, 0},
                 Case{"Ctrl+Home", 119, DrawingAction::CHOOSE_BRUSH, 176},
                 Case{"Alt+B", 48, DrawingAction::CHOOSE_COLOUR, 0}, Case{"Alt+N", 49, DrawingAction::CHOOSE_COLOUR, 1},
                 Case{"Alt+M", 50, DrawingAction::CHOOSE_COLOUR, 2}, Case{"Ctrl+End", 117, DrawingAction::UNDO, 0},
                 Case{"Shift+F2", 85, DrawingAction::REDO, 0}}) {
    for (bool scan_code : {true, false}) {
      const DrawingKey* key = drawing_key(c.code, scan_code);
      ASSERT_NE(key, nullptr) << c.what << " " << scan_code;
      EXPECT_EQ(key->action, c.action) << c.what;
      EXPECT_EQ(key->value, c.value) << c.what;
    }
  }
}

TEST(DrawingKeys, DeadKeysFindNoRow) {
  // int{} gives the list one element type, which mixed char and int values would not. Enter, 13,
  // does have a row, but it needs a tool, and none is active in this lookup.
  for (int code : {int{'h'}, int{'k'}, int{'m'}, int{'p'}, int{'Q'}, int{'W'}, int{'E'}, int{'R'}, 0, 13, int{' '}})
    for (bool scan_code : {true, false}) EXPECT_EQ(drawing_key(code, scan_code), nullptr) << code << " " << scan_code;
}

TEST(DrawingKeys, ATypedOnlyKeyTakesNoScanCode) {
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
    const Tool* tool;
    ToolCommand command;  // with a tool active; nullptr: the tool's own key
    bool needs_tool;
  };
  for (Case c : {Case{'f', &BLOCK_TOOL, fill_block, false}, Case{'l', &LINE_TOOL, nullptr, false},
                 Case{'o', &RECTANGLE_TOOL, nullptr, false}, Case{'O', &FILLED_RECTANGLE_TOOL, nullptr, false},
                 Case{'v', &BLOCK_TOOL, nullptr, false}, Case{'y', &BLOCK_TOOL, copy_block, true},
                 Case{'x', &BLOCK_TOOL, cut_block, true}, Case{'j', &BLOCK_TOOL, mirror_left_right, true},
                 Case{'J', &BLOCK_TOOL, mirror_top_bottom, true}, Case{'b', &PASTE_TOOL, nullptr, false},
                 Case{'i', &COLOUR_PICKER_TOOL, nullptr, false}, Case{13, nullptr, nullptr, true}}) {
    const DrawingKey* typed = drawing_key(c.code, false, true);
    ASSERT_NE(typed, nullptr) << c.code;
    EXPECT_EQ(typed->tool, c.tool) << c.code;
    EXPECT_EQ(typed->command, c.command) << c.code;
    // Enter finishes the tool, a row with a command runs it, and a row with just a tool starts
    // that tool. So y with copy_block is TOOL_COMMAND, while v is USE_TOOL.
    EXPECT_EQ(typed->action, c.code == 13 ? DrawingAction::FINISH_TOOL
                             : c.command   ? DrawingAction::TOOL_COMMAND
                                           : DrawingAction::USE_TOOL)
        << c.code;
    if (c.code == 'f') {
      // Without a tool, f is the flood fill.
      ASSERT_NE(drawing_key('f', false, false), nullptr);
      EXPECT_EQ(drawing_key('f', false, false)->tool, &FLOOD_FILL_TOOL);
    } else {
      EXPECT_EQ(drawing_key(c.code, false, false), c.needs_tool ? nullptr : typed) << c.code;
    }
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
  // The screen cells given out so far, as column and row. insert reports false for a cell that is
  // already in the set, which is how an overlap shows.
  std::set<std::pair<int, int>> taken;
  for (const DrawingKey& key : drawing_keys())
    for (const PanelPlace& place : {key.sign, key.marker}) {
      if (place.row == 0) continue;
      EXPECT_GE(place.first_column, 2) << key.code;
      EXPECT_LE(place.last_column, CANVAS.left - 2) << key.code;
      EXPECT_GE(place.row, CANVAS.top) << key.code;
      EXPECT_LE(place.row, CANVAS.bottom) << key.code;
      for (int column = place.first_column; column <= place.last_column; ++column)
        EXPECT_TRUE(taken.insert({column, place.row}).second) << key.code << " at " << column << "," << place.row;
    }
  // These are colour numbers, not the digits typed: digit 3 picks colour 11, and colour 3 itself
  // has no key. A colour that can be chosen needs a marker place, or the panel couldn't show the
  // choice.
  for (int colour : {0, 1, 2, 8, 9, 11, 12, 13, 14, 15}) {
    const DrawingKey* key = key_of_colour(colour);
    ASSERT_NE(key, nullptr) << colour;
    EXPECT_NE(key->marker.row, 0) << colour;
  }
  EXPECT_EQ(key_of_colour(3), nullptr);
}

}  // namespace
