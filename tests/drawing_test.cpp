// Undo, redo and the mouse in the drawing loop, whole programs on the
// scripted face.
#include <csignal>

#include "drawing_keys.h"
#include "drawing_scenario.h"

namespace {

// --- undo and redo ----------------------------------------------------------

TEST_F(Drawing, UndoTakesBackOnePaintedCellAtATimeAndRedoPutsThemBack) {
  ASSERT_TRUE(draw(RIGHT + RIGHT + DOWN + UNDO).ran_out_of_keys);
  // Start (28, 4); painted (29, 4), (30, 4), then (30, 5) undone.
  EXPECT_TRUE(picture().at(5, 4) == BLANK);
  expect_shown(5, 4);
  EXPECT_TRUE(picture().at(5, 3) == (Cell{15, 177}));
  // The cursor is on the cell the undone step painted, not right of it.
  EXPECT_EQ(session().cursor_x(), 30);
  EXPECT_EQ(session().cursor_y(), 5);
  EXPECT_EQ(where_x(), 30);
  EXPECT_EQ(where_y(), 5);
  EXPECT_TRUE(session().picture_modified);

  ASSERT_TRUE(draw(RIGHT + RIGHT + DOWN + UNDO + UNDO + UNDO + UNDO + REDO + REDO).ran_out_of_keys);
  EXPECT_TRUE(picture().at(4, 3) == (Cell{15, 177}));
  EXPECT_TRUE(picture().at(5, 3) == (Cell{15, 177}));
  EXPECT_TRUE(picture().at(5, 4) == BLANK);
  for (int column : {4, 5}) expect_shown(column, 3);
  EXPECT_EQ(session().cursor_x(), 30);
  EXPECT_EQ(session().cursor_y(), 4);
}

TEST_F(Drawing, UndoRestoresTheExactWordsOfAnOpenedPicture) {
  Picture start = patterned_picture(5);
  start.at(4, 3) = {0x8C, 0x1DB};  // high bytes kept, as a file may hold them
  ASSERT_TRUE(draw_on(start, keys_of("5") + RIGHT + DOWN + UNDO + UNDO).ran_out_of_keys);
  EXPECT_TRUE(picture() == start);
  EXPECT_FALSE(session().picture_modified);
  expect_shown(4, 4);
  expect_shown(3, 4);
}

// A cell put back by undo is shown as render_picture shows it: a control code
// acts as the control it is and draws nothing, as when the picture opened.
TEST_F(Drawing, UndoShowsControlCodesAsTheyActWhenThePictureIsDrawn) {
  auto whole_screen = [] {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += screen_text(1, row, 80);
    return text;
  };
  auto cells_differing = [](const std::string& a, const std::string& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
  };
  for (std::uint16_t code : {7, 8, 10, 13}) {
    Picture start = patterned_picture(3);
    start.at(4, 3) = {12, code};
    // Undoing a painted step: the screen stays as the step left it.
    ASSERT_TRUE(draw_on(start, RIGHT).ran_out_of_keys);
    const std::string painted = whole_screen();
    const int bells = face->bells;
    ASSERT_TRUE(draw_on(start, RIGHT + UNDO).ran_out_of_keys);
    EXPECT_TRUE(picture() == start) << code;
    EXPECT_EQ(cells_differing(whole_screen(), painted), 0) << code;
    EXPECT_EQ(code_at(29, 4), 177) << code;
    EXPECT_EQ(face->bells, bells + (code == 7)) << code;
    EXPECT_EQ(where_x(), 29) << code;
    EXPECT_EQ(where_y(), 4) << code;
    // Undoing a clear: the canvas is drawn again whole, the control's cell
    // left blank as the clear left it.
    ASSERT_TRUE(draw_on(start, keys_of("c") + UNDO).ran_out_of_keys);
    EXPECT_TRUE(picture() == start) << code;
    EXPECT_EQ(code_at(29, 4), ' ') << code;
    EXPECT_EQ(code_at(30, 4), start.at(5, 3).glyph) << code;
    EXPECT_EQ(face->bells, bells + (code == 7)) << code;
  }
}

TEST_F(Drawing, ClearIsOneStepAndUndoBringsEveryCellBack) {
  Picture start = patterned_picture(6);
  for (const std::vector<int>& clear : {keys_of("c"), keys_of("C"), extended_key(67) /* F9 */}) {
    ASSERT_TRUE(draw_on(start, RIGHT + clear + UNDO).ran_out_of_keys);
    Picture expected = start;
    expected.at(4, 3) = {15, 177};
    EXPECT_TRUE(picture() == expected);
    expect_whole_picture_shown();
    EXPECT_TRUE(session().picture_modified);
    // The cursor where the clear was made; redo clears again.
    EXPECT_EQ(session().cursor_x(), 29);
    ASSERT_TRUE(draw_on(start, RIGHT + clear + UNDO + REDO).ran_out_of_keys);
    EXPECT_EQ(cells_painted(), 0);
    expect_whole_picture_shown();
  }
}

TEST_F(Drawing, UndoKeepsTheBrushColourAndPen) {
  ASSERT_TRUE(draw(RIGHT + keys_of("5q") + RIGHT + keys_of("e3a") + UNDO + UNDO).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 0);
  EXPECT_EQ(session().current_brush, 178);
  EXPECT_EQ(session().current_colour, 11);
  EXPECT_FALSE(session().pen_down);
  EXPECT_EQ(attr_at(23, 6), 8);   // the pen sign still shows up
  EXPECT_EQ(code_at(14, 7), 24);  // the marker under 3
  // What is painted next is in the colour and brush chosen.
  ASSERT_TRUE(draw(RIGHT + keys_of("5q") + UNDO + RIGHT).ran_out_of_keys);
  EXPECT_TRUE(picture().at(5, 3) == (Cell{13, 219}));
  EXPECT_EQ(attr_at(30, 4), 13);
}

TEST_F(Drawing, MovesWithThePenUpAreNoSteps) {
  ASSERT_TRUE(draw(RIGHT + keys_of("a") + DOWN + DOWN + UNDO).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 0);
  EXPECT_EQ(session().cursor_x(), 29);
  EXPECT_EQ(session().cursor_y(), 4);
  EXPECT_FALSE(session().picture_modified);
}

TEST_F(Drawing, UndoneBackToTheStartEscGoesStraightToTheEndQuestion) {
  ASSERT_TRUE(draw(RIGHT + keys_of("c") + DOWN + UNDO + UNDO + UNDO + ESC).ran_out_of_keys);
  EXPECT_FALSE(session().picture_modified);
  EXPECT_FALSE(save_offered());
  EXPECT_TRUE(end_question_shown());
  // A change left done still offers the save.
  ASSERT_TRUE(draw(RIGHT + DOWN + UNDO + ESC).ran_out_of_keys);
  EXPECT_TRUE(save_offered());
}

TEST_F(Drawing, UndoAtTheStartAndRedoAtTheEndDoNothing) {
  Picture start = patterned_picture(7);
  ASSERT_TRUE(draw_on(start, UNDO + UNDO + REDO + ESC).ran_out_of_keys);
  EXPECT_TRUE(picture() == start);
  EXPECT_TRUE(end_question_shown());
  ASSERT_TRUE(draw(RIGHT + REDO + REDO).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 1);
}

TEST_F(Drawing, ANewChangeCutsOffRedo) {
  ASSERT_TRUE(draw(RIGHT + RIGHT + UNDO + DOWN + REDO).ran_out_of_keys);
  // (30, 4) was undone; the move down from (30, 4) painted (30, 5); redo has nothing.
  EXPECT_TRUE(picture().at(5, 3) == BLANK);
  EXPECT_TRUE(picture().at(5, 4) == (Cell{15, 177}));
  EXPECT_EQ(cells_painted(), 2);
  EXPECT_EQ(session().cursor_y(), 5);
}

TEST_F(Drawing, HistoryStartsAfreshWithEachDrawingLoop) {
  // The first loop ends with "no" to saving and to ending; the second has nothing to undo.
  ASSERT_TRUE(draw(RIGHT + ESC + keys_of("nn1") + UNDO).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 0);
  EXPECT_FALSE(session().picture_modified);
}

TEST_F(Drawing, TheSecondCodeOfAnExtendedKeyActsAsItsCharacter) {
  const std::vector<int> CTRL_END = extended_key(117), SHIFT_F2 = extended_key(85);
  ASSERT_TRUE(draw(RIGHT + RIGHT + CTRL_END).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 1);
  ASSERT_TRUE(draw(RIGHT + RIGHT + CTRL_END + SHIFT_F2).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 2);
}

// --- the mouse ----------------------------------------------------------------

TEST_F(Drawing, LeftButtonPaintsTheCellClickedAsAMoveOntoItDoes) {
  ASSERT_TRUE(draw(keys_of("6q") + click(40, 10)).ran_out_of_keys);
  EXPECT_TRUE(picture().at(15, 9) == (Cell{14, 219}));
  expect_shown(15, 9);
  EXPECT_EQ(session().cursor_x(), 40);
  EXPECT_EQ(session().cursor_y(), 10);
  EXPECT_EQ(where_x(), 41);
  EXPECT_TRUE(session().picture_modified);
  EXPECT_EQ(cells_painted(), 1);
}

TEST_F(Drawing, WithThePenUpAClickOrADragOnlyMovesTheCursor) {
  ASSERT_TRUE(draw(keys_of("a") + press(40, 10) + drag(45, 12) + release(45, 12)).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 0);
  EXPECT_FALSE(session().picture_modified);
  EXPECT_EQ(session().cursor_x(), 45);
  EXPECT_EQ(session().cursor_y(), 12);
  EXPECT_EQ(where_x(), 45);
  EXPECT_EQ(where_y(), 12);
}

TEST_F(Drawing, AFastDragPaintsTheWholeLineBetweenReports) {
  ASSERT_TRUE(draw(press(30, 5) + drag(40, 9) + drag(40, 20) + release(40, 20)).ran_out_of_keys);
  // 11 cells from (30, 5) to (40, 9), then 11 more down to (40, 20).
  EXPECT_EQ(cells_painted(), 11 + 11);
  for (int x = 30; x <= 40; ++x) {
    int painted_in_column = 0;
    for (int y = 5; y <= 9; ++y) painted_in_column += !(picture().at(x - 25, y - 1) == BLANK);
    EXPECT_EQ(painted_in_column, 1) << x;  // one cell a column, so no gap
  }
  for (int y = 9; y <= 20; ++y) EXPECT_FALSE(picture().at(15, y - 1) == BLANK) << y;
  EXPECT_EQ(session().cursor_x(), 40);
  EXPECT_EQ(session().cursor_y(), 20);
}

TEST_F(Drawing, ADragOffTheCanvasPaintsOnlyTheCanvasAndGoesOnWhenItComesBack) {
  ASSERT_TRUE(draw(press(75, 5) + drag(80, 5) + drag(80, 8) + drag(76, 8) + drag(5, 15) + drag(24, 15) +
                   drag(26, 15) + release(26, 15))
                  .ran_out_of_keys);
  for (int x = 75; x <= 78; ++x) EXPECT_FALSE(picture().at(x - 25, 4) == BLANK) << x;
  for (int x = 76; x <= 78; ++x) EXPECT_FALSE(picture().at(x - 25, 7) == BLANK) << x;
  EXPECT_FALSE(picture().at(1, 14) == BLANK);
  // The frame and the panel are as they were.
  EXPECT_EQ(code_at(79, 5), 186);
  EXPECT_EQ(code_at(79, 8), 186);
  EXPECT_EQ(code_at(25, 15), 186);
  EXPECT_EQ(screen_text(2, 12, 13), " wyj\x98" "cie: ESC");
  // Row 8 from 76 leftwards to (5, 15) crosses the canvas down to column 26.
  int painted = cells_painted();
  EXPECT_GT(painted, 4 + 3 + 1);
  EXPECT_EQ(session().cursor_x(), 26);
  EXPECT_EQ(session().cursor_y(), 15);
}

TEST_F(Drawing, RightButtonErasesWithTheBrushAndKeepsTheColour) {
  ASSERT_TRUE(draw(keys_of("6") + RIGHT + RIGHT + keys_of("w") + press(29, 4, MouseButton::RIGHT) +
                   drag(30, 4, MouseButton::RIGHT) + release(30, 4, MouseButton::RIGHT) + DOWN)
                  .ran_out_of_keys);
  EXPECT_TRUE(picture().at(4, 3) == (Cell{0, 176}));
  EXPECT_TRUE(picture().at(5, 3) == (Cell{0, 176}));
  expect_shown(4, 3);
  EXPECT_EQ(session().current_colour, 14);
  EXPECT_EQ(code_at(17, 7), 24);  // the marker stays under 6
  EXPECT_TRUE(picture().at(5, 4) == (Cell{14, 176}));
}

TEST_F(Drawing, AStrokeIsOneUndoStep) {
  ASSERT_TRUE(draw(RIGHT + press(30, 5) + drag(35, 5) + drag(35, 9) + release(35, 9) + UNDO).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 1);
  EXPECT_TRUE(picture().at(4, 3) == (Cell{15, 177}));
  for (int x = 30; x <= 35; ++x) expect_shown(x - 25, 4);
  EXPECT_EQ(session().cursor_x(), 35);
  EXPECT_EQ(session().cursor_y(), 9);
  ASSERT_TRUE(draw(press(30, 5) + drag(35, 5) + release(35, 5) + UNDO + REDO).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 6);
  // An erasing stroke over painted cells, undone, gives back their colour.
  ASSERT_TRUE(draw(press(30, 5) + drag(35, 5) + release(35, 5) + press(32, 5, MouseButton::RIGHT) +
                   drag(33, 5, MouseButton::RIGHT) + release(33, 5, MouseButton::RIGHT) + UNDO)
                  .ran_out_of_keys);
  for (int x = 30; x <= 35; ++x) EXPECT_TRUE(picture().at(x - 25, 4) == (Cell{15, 177})) << x;
}

TEST_F(Drawing, AKeyDuringAStrokeEndsIt) {
  // The drag after the key belongs to no stroke and paints nothing.
  ASSERT_TRUE(draw(press(30, 5) + drag(32, 5) + keys_of("5") + drag(32, 9) + release(32, 9) + UNDO).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 0);
  EXPECT_EQ(session().current_colour, 13);
}

TEST_F(Drawing, WheelMiddleButtonAndReportsOffTheCanvasAndSignsDoNothing) {
  const std::vector<int> NOTHING =
      click(40, 10, MouseButton::MIDDLE) + press(40, 10, MouseButton::MIDDLE) + drag(45, 10, MouseButton::MIDDLE) +
      click(40, 10, MouseButton::WHEEL) + click(3, 4) + click(8, 2) + click(11, 6) + click(24, 6) +
      click(79, 10) + click(40, 24) + click(80, 25) + click(12, 7) + click(12, 10, MouseButton::RIGHT) +
      drag(45, 10) + release(45, 10);
  ASSERT_TRUE(draw(NOTHING + ESC).ran_out_of_keys);
  EXPECT_FALSE(session().picture_modified);
  EXPECT_EQ(cells_painted(), 0);
  EXPECT_EQ(session().current_colour, 15);
  EXPECT_EQ(session().current_brush, 177);
  EXPECT_TRUE(session().pen_down);
  EXPECT_TRUE(end_question_shown());
}

struct SignCase {
  const char* what;
  int x, y;
  std::string shown;  // what the panel shows there
};

void PrintTo(const SignCase& c, std::ostream* out) { *out << c.what; }

class PanelSigns : public Drawing, public ::testing::WithParamInterface<SignCase> {};

// A click on a sign gives the same program state as its key does.
TEST_P(PanelSigns, ClickActsAsTheKey) {
  const SignCase& c = GetParam();
  const std::vector<int> BEFORE = keys_of("w") + RIGHT;
  ASSERT_TRUE(draw(BEFORE).ran_out_of_keys);
  EXPECT_EQ(screen_text(c.x, c.y, static_cast<int>(c.shown.size())), c.shown);
  const DrawingKey* key = key_of_sign(c.x, c.y);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(draw(BEFORE + std::vector<int>{key->code} + RIGHT).ran_out_of_keys);
  Picture by_key = picture();
  std::string panel_by_key;
  for (int row = 1; row <= 25; ++row) panel_by_key += screen_text(1, row, 80);
  auto state = [this] {
    return std::tuple{session().current_colour, session().current_brush, session().pen_down, session().cursor_x(),
                      where_x()};
  };
  auto by_key_state = state();

  ASSERT_TRUE(draw(BEFORE + click(c.x, c.y) + RIGHT).ran_out_of_keys);
  EXPECT_TRUE(picture() == by_key);
  EXPECT_EQ(state(), by_key_state);
  std::string panel_by_click;
  for (int row = 1; row <= 25; ++row) panel_by_click += screen_text(1, row, 80);
  EXPECT_EQ(panel_by_click, panel_by_key);
}

INSTANTIATE_TEST_SUITE_P(
    Signs, PanelSigns,
    ::testing::Values(SignCase{"brush q", 12, 4, "q\xDB"}, SignCase{"brush q glyph", 13, 4, "\xDB"},
                      SignCase{"brush w", 15, 4, "w\xB0"}, SignCase{"brush e", 18, 4, "e\xB2"},
                      SignCase{"brush r glyph", 22, 4, "\xB1"}, SignCase{"colour 1", 12, 6, "1"},
                      SignCase{"colour 2", 13, 6, "2"}, SignCase{"colour 3", 14, 6, "3"},
                      SignCase{"colour 4", 15, 6, "4"}, SignCase{"colour 5", 16, 6, "5"},
                      SignCase{"colour 6", 17, 6, "6"}, SignCase{"colour 7", 18, 6, "7"},
                      SignCase{"colour 8", 19, 6, "8"}, SignCase{"colour 9", 20, 6, "9"},
                      SignCase{"pen a", 22, 6, "a\x1F"}, SignCase{"pen sign", 23, 6, "\x1F"},
                      SignCase{"eraser 0", 12, 8, "0"}, SignCase{"clear c", 10 + 2, 10, "c"},
                      SignCase{"esc", 12, 12, "ESC"}, SignCase{"esc last letter", 14, 12, "C"}),
    [](const ::testing::TestParamInfo<SignCase>& info) { return test_name(info.param.what); });

TEST_F(Drawing, PastedTextIsDroppedNotReadAsKeys) {
  ASSERT_TRUE(draw(RIGHT + RIGHT).ran_out_of_keys);
  const Picture without = picture();
  ASSERT_TRUE(draw(RIGHT + paste_codes("c\x1b") + RIGHT).ran_out_of_keys);
  EXPECT_TRUE(picture() == without) << "no clear";
  EXPECT_FALSE(end_question_shown()) << "no Esc";
  EXPECT_EQ(face->paste_requests, (std::vector<bool>{true, false}));
}

TEST_F(Drawing, ClickOnEscEndsTheLoopAsEscDoes) {
  ASSERT_TRUE(draw(click(13, 12)).ran_out_of_keys);
  EXPECT_TRUE(end_question_shown());
}

TEST_F(Drawing, MouseReportsAreAskedForOnlyWhileTheLoopRuns) {
  ASSERT_TRUE(draw(ESC + keys_of("n")).ran_out_of_keys);
  EXPECT_EQ(face->mouse_requests, (std::vector<bool>{true, false}));
  // A signal in the loop is a way out too.
  ScriptRun result = draw(RIGHT + std::vector<int>{script_signal(SIGTERM)});
  EXPECT_EQ(result.exit.code, 128 + SIGTERM);
  EXPECT_EQ(face->mouse_requests, (std::vector<bool>{true, false}));
  // Reports left over reach no question and no name.
  ASSERT_TRUE(draw(RIGHT + ESC + click(40, 10) + keys_of("t") + click(40, 10) + keys_of("ab\r")).ran_out_of_keys);
  EXPECT_EQ(read_bytes("ab.rsn"), picture_bytes(picture()));
}

TEST_F(Drawing, TheBrushSizeKeysPaintASquareAboutTheCursorInOneStep) {
  // Start (3, 3); Z twice makes the brush 3 cells across, so moving right
  // paints columns 3-5 of rows 2-4.
  ASSERT_TRUE(draw(keys_of("ZZ") + RIGHT).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 9);
  for (int row = 2; row <= 4; ++row)
    for (int column = 3; column <= 5; ++column) {
      EXPECT_TRUE(picture().at(column, row) == (Cell{15, 177})) << column << "," << row;
      expect_shown(column, row);
    }
  ASSERT_TRUE(draw(keys_of("ZZ") + RIGHT + UNDO).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 0);
  // z makes it smaller again, never below one cell; Z stops at nine.
  ASSERT_TRUE(draw(keys_of("Zzzz") + RIGHT).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 1);
  ASSERT_TRUE(draw(times(12, keys_of("Z")) + RIGHT).ran_out_of_keys);
  EXPECT_EQ(session().brush.size, 9);
}

TEST_F(Drawing, AMouseStrokePaintsWithTheBrushCutAtTheCanvasEdge) {
  // A brush three cells across from the canvas's top left corner, dragged
  // along the top row: rows 1 and 2 of columns 1-4, one step.
  ASSERT_TRUE(draw(keys_of("ZZ") + press(26, 2) + drag(28, 2) + release(28, 2)).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 8);
  EXPECT_TRUE(picture().at(4, 2) == (Cell{15, 177}));
  ASSERT_TRUE(draw(keys_of("ZZ") + press(26, 2) + drag(28, 2) + release(28, 2) + UNDO).ran_out_of_keys);
  EXPECT_EQ(cells_painted(), 0);
}

}  // namespace
