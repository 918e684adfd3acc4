// The tools as tables on the editor's state, without a console: each from a
// small map laid on a document wider and taller than any screen to what it
// shows and what it changes. The tools are pure: the state is never written.
#include <algorithm>
#include <map>
#include <set>

#include "editor_state.h"
#include "scenario.h"
#include "tool.h"

// Declared ahead of the unnamed namespace, since a declaration inside it would name a different
// function, local to this file.
void PrintTo(const ArtPlace& place, std::ostream* out);

namespace {

constexpr int COLUMNS = 120, ROWS = 40;  // more than any screen holds at once

const ArtCell BLANK = BLANK_ART_CELL;
// The fields are code, foreground and background. RED and RED_SHADE share colour 12 and differ in
// the glyph alone, while RED and BLUE share the glyph, so a test can tell a match by colour from a
// match by glyph.
const ArtCell RED{219, 12}, RED_SHADE{176, 12}, BLUE{219, 1};
const ArtCell PEN{178, 14};  // a yellow dark shade

// A blank document but for the map, laid from its top left corner: '.' a
// blank cell, '#' red, '+' a red shade, 'b' blue, and '0' to '3' black cells
// of other words.
ArtPiece document_of(const std::vector<std::string>& map) {
  // Looked up with at(), which throws on a character that is not listed, so a slip in a map fails
  // its test and does not lay a wrong cell.
  const std::map<char, ArtCell> CELLS = {{'.', BLANK},
                                         {'#', RED},
                                         {'+', RED_SHADE},
                                         {'b', BLUE},
                                         {'0', cell_of_words(0, 176)},
                                         {'1', cell_of_words(16, 177)},
                                         {'2', cell_of_words(5, ' ')},
                                         {'3', cell_of_words(0x100, 219)}};
  ArtPiece document;
  document.columns = COLUMNS;
  document.rows = ROWS;
  document.cells.assign(COLUMNS * ROWS, BLANK);
  for (std::size_t row = 0; row < map.size(); ++row)
    for (std::size_t column = 0; column < map[row].size(); ++column)
      document.at(static_cast<int>(column), static_cast<int>(row)) = CELLS.at(map[row][column]);
  return document;
}

// A state on the map's document, its pen a yellow dark shade.
EditorState on(const std::vector<std::string>& map) {
  // The background is not set here and keeps its default, as it does in PEN. Tests that compare
  // whole cells with PEN rely on the two defaults being the same.
  EditorState state;
  state.mode = EditorMode::ART;
  state.document = document_of(map);
  state.current_colour = PEN.foreground;
  state.current_brush = PEN.code;
  return state;
}

// A set drops repeats and order. A test that cares about repeats compares its size with the number
// of changes in the edit, and one that cares about order reads the edit's cells directly.
std::set<std::pair<int, int>> places_of(const Edit& edit) {
  std::set<std::pair<int, int>> places;
  for (const CellChange& change : edit.cells) places.insert({change.place.column, change.place.row});
  return places;
}

// The places of the map marked 'x'.
std::set<std::pair<int, int>> marked_places(const std::vector<std::string>& map) {
  std::set<std::pair<int, int>> places;
  for (std::size_t row = 0; row < map.size(); ++row)
    for (std::size_t column = 0; column < map[row].size(); ++column)
      if (map[row][column] == 'x') places.insert({static_cast<int>(column), static_cast<int>(row)});
  return places;
}

// What the tool's finish makes, the state left as it was.
ToolOutcome finished(const Tool& tool, const EditorState& state) {
  // The copy has to be taken before finish runs, as it is what the document is compared with
  // afterwards. Only the document is compared, not the cursor, the clipboard or the history.
  const ArtPiece before = state.document;
  ToolOutcome outcome = tool.finish(state);
  EXPECT_EQ(state.document, before);
  return outcome;
}

// --- flood fill ----------------------------------------------------------------

struct FillCase {
  const char* what;
  std::vector<std::string> map;
  ArtPlace cursor;
  std::vector<std::string> filled;  // 'x' where the fill changes a cell
  int filled_elsewhere = 0;         // cells beyond the map's width or height
};

// GoogleTest prints a failing parameter through PrintTo where there is one, so the report names
// the case and does not dump the bytes of the struct.
void PrintTo(const FillCase& c, std::ostream* out) { *out << c.what; }

class FloodFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(FloodFill, ChangesTheRegionThatLooksLikeTheCursorsCell) {
  const FillCase& c = GetParam();
  EditorState state = on(c.map);
  state.cursor = c.cursor;
  const Edit edit = finished(FLOOD_FILL_TOOL, state).edit;
  for (const CellChange& change : edit.cells) EXPECT_EQ(change.cell, PEN);
  EXPECT_EQ(places_of(edit).size(), edit.cells.size());  // each cell once
  // The map covers only a corner of the document. Cells inside it are compared place by place, and
  // those beyond it are only counted, which spares the table a drawing of 120 x 40 cells.
  std::set<std::pair<int, int>> within_map, beyond;
  // An empty map has no first row to measure, so its width is taken as 0. The whole document then
  // lies beyond it and a full fill is counted as 4800 cells.
  const int map_columns = static_cast<int>(c.map.empty() ? 0 : c.map[0].size());
  const int map_rows = static_cast<int>(c.map.size());
  for (auto place : places_of(edit)) (place.first < map_columns && place.second < map_rows ? within_map : beyond).insert(place);
  EXPECT_EQ(within_map, marked_places(c.filled));
  EXPECT_EQ(static_cast<int>(beyond.size()), c.filled_elsewhere);
}

// The case outside the ring has a map of 6 x 3, so 4800 - 18 = 4782 blank cells beyond it are
// filled besides the three marked. In the left edge case column 1 is a wall on all 40 rows. Cells
// are stored row by row, so the last cell of row 3 comes just before the first of row 4, and a
// fill that stepped by index alone would leak across. GoogleTest needs a distinct name for each
// case, made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Regions, FloodFill,
    ::testing::Values(
        FillCase{"empty document", {}, {100, 30}, {}, COLUMNS * ROWS},
        FillCase{"inside a ring, not the hole's outside",
                 {"#####.", "#...#.", "#.#.#.", "#...#.", "#####."},
                 {1, 1},
                 {"......", ".xxx..", ".x.x..", ".xxx..", "......"}},
        FillCase{"outside a ring, round it, not into it",
                 {"#####.", "#...#.", "#####."},
                 {5, 0},
                 {".....x", ".....x", ".....x"},
                 COLUMNS * ROWS - 18},
        FillCase{"the ring itself", {".###.", ".#.#.", ".###."}, {1, 0}, {".xxx.", ".x.x.", ".xxx."}},
        FillCase{"no corner to corner step", {"#.", ".#"}, {0, 0}, {"x.", ".."}},
        FillCase{"never round the left edge to the right",
                 std::vector<std::string>(ROWS, ".#"),
                 {0, 4},
                 std::vector<std::string>(ROWS, "x.")},
        FillCase{"nor round the top edge to the bottom", {"bbb", "###"}, {1, 0}, {"xxx", "..."}},
        FillCase{"every black cell looks alike", {"0123#", "#####"}, {0, 0}, {"xxxx.", "....."}},
        FillCase{"the same glyph in another colour is another region", {"#b#", "###"}, {0, 0}, {"x.x", "xxx"}},
        FillCase{"the same colour in another glyph is another region", {"#+#", "###"}, {1, 0}, {".x.", "..."}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return test_name(info.param.what); });

TEST(FloodFillPen, LeavesOutTheCellsThatHoldThePenAlready) {
  EditorState state = on({"##", "##"});
  state.current_colour = 12;
  state.current_brush = 219;
  state.cursor = {0, 0};
  // The region is the four red cells, but each holds the pen's glyph and colour already, so the
  // edit is empty and not a list of changes that change nothing.
  EXPECT_TRUE(finished(FLOOD_FILL_TOOL, state).edit.empty());
  // The eraser over black cells changes those that are not (176, black).
  EditorState black = on({"0.#"});
  black.current_colour = 0;
  black.current_brush = 176;
  black.cursor = {1, 0};
  const Edit edit = finished(FLOOD_FILL_TOOL, black).edit;
  // The region is every cell but the red one, 4799, as the black shade looks like the blanks. One
  // of these, at 0, 0, holds the pen already, which leaves 4798 changes.
  EXPECT_EQ(edit.cells.size(), static_cast<std::size_t>(COLUMNS * ROWS - 2));
  EXPECT_EQ(places_of(edit).count({0, 0}), 0u);
  EXPECT_EQ(places_of(edit).count({2, 0}), 0u);
}

// --- lines and rectangles ------------------------------------------------------

struct LineCase {
  const char* what;
  ArtPlace from, to;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class LineTool : public ::testing::TestWithParam<LineCase> {};

// From the anchor to the cursor, both included, one neighbouring cell a step
// without a gap, as many cells as the longer side, never stepping back; shown
// in the pen before it is drawn, then drawn as shown, the tool left.
TEST_P(LineTool, RunsWithoutGapsFromTheAnchorToTheCursor) {
  const LineCase& c = GetParam();
  EditorState state = on({});
  state.anchor = c.from;
  state.cursor = c.to;
  // Finish is called on the tool itself, but tool_overlay is given the state alone and needs this
  // pointer to know which tool to show.
  state.tool = &LINE_TOOL;
  const ToolOutcome drawn = finished(LINE_TOOL, state);
  const std::vector<CellChange>& line = drawn.edit.cells;
  int dx = c.to.column - c.from.column, dy = c.to.row - c.from.row;
  // From 8, 30 to 11, 0 the sides are 3 and 30, which makes 31 cells. This has to be an ASSERT:
  // front and back below are undefined on an empty line, and the count is at least 1 once it has
  // passed.
  ASSERT_EQ(static_cast<int>(line.size()), std::max(std::abs(dx), std::abs(dy)) + 1);
  EXPECT_EQ(line.front().place, c.from);
  EXPECT_EQ(line.back().place, c.to);
  for (std::size_t i = 1; i < line.size(); ++i) {
    int step_x = line[i].place.column - line[i - 1].place.column, step_y = line[i].place.row - line[i - 1].place.row;
    EXPECT_LE(std::abs(step_x), 1);
    EXPECT_LE(std::abs(step_y), 1);
    // A step may stand still on one axis, as steep and flat lines often do, but where it moves it
    // has the sign of the whole distance.
    EXPECT_TRUE(step_x == 0 || (step_x > 0) == (dx > 0));
    EXPECT_TRUE(step_y == 0 || (step_y > 0) == (dy > 0));
    EXPECT_EQ(line[i].cell, PEN);
  }
  EXPECT_TRUE(drawn.leaves_tool);
  // The overlay is asked for after finish and still shows the whole line, since finish only
  // describes the edit and leaves the state to be changed by others. Both lists are expected in
  // the same order.
  const std::vector<ShownCell> shown = tool_overlay(state);
  ASSERT_EQ(shown.size(), line.size());
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], (ShownCell{line[i].place, cell_look(PEN)}));
}

// The eight octants differ in which side is longer and in the signs of the two steps, so a mistake
// in one of them need not show in another. The four axes, a diagonal and a single cell are the
// borders between them, where a side is 0 or both are equal.
INSTANTIATE_TEST_SUITE_P(
    Octants, LineTool,
    ::testing::Values(LineCase{"one cell", {8, 8}, {8, 8}}, LineCase{"east", {8, 8}, {100, 8}},
                      LineCase{"west", {8, 8}, {0, 8}}, LineCase{"north", {8, 8}, {8, 0}},
                      LineCase{"south", {8, 8}, {8, 39}}, LineCase{"east north east", {8, 8}, {90, 4}},
                      LineCase{"north north east", {8, 30}, {11, 0}}, LineCase{"north north west", {8, 30}, {5, 0}},
                      LineCase{"west north west", {100, 8}, {0, 2}}, LineCase{"west south west", {100, 8}, {0, 13}},
                      LineCase{"south south west", {19, 8}, {13, 39}}, LineCase{"south south east", {19, 8}, {26, 39}},
                      LineCase{"east south east", {0, 0}, {119, 39}}, LineCase{"diagonal", {4, 4}, {38, 38}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return test_name(info.param.what); });

// Gives the places in the order they are drawn, which places_of would lose. Cells that hold the
// pen already would be missing, so it starts from a blank document.
std::vector<ArtPlace> line_places(ArtPlace from, ArtPlace to) {
  EditorState state = on({});
  state.anchor = from;
  state.cursor = to;
  std::vector<ArtPlace> places;
  for (const CellChange& change : LINE_TOOL.finish(state).edit.cells) places.push_back(change.place);
  return places;
}

TEST(LineToolExactly, TakesTheCellsNearestTheStraightLine) {
  // The row is a third of the column: column 1 gives 0.33 and row 0, column 2 gives 0.67 and row
  // 1, column 5 gives 1.67 and row 2. Thirds do not fall halfway between two cells, so the result
  // does not hang on how a tie is rounded. The second line is the same slope, steep and drawn
  // backwards.
  EXPECT_EQ(line_places({0, 0}, {6, 2}),
            (std::vector<ArtPlace>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}));
  EXPECT_EQ(line_places({2, 6}, {0, 0}),
            (std::vector<ArtPlace>{{2, 6}, {2, 5}, {1, 4}, {1, 3}, {1, 2}, {0, 1}, {0, 0}}));
  // Cells that hold the pen already are no change.
  EditorState state = on({});
  state.document.at(2, 0) = PEN;
  state.anchor = {0, 0};
  state.cursor = {4, 0};
  EXPECT_EQ(places_of(LINE_TOOL.finish(state).edit), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {3, 0}, {4, 0}}));
}

struct RectangleCase {
  const char* what;
  ArtPlace anchor, end;
  std::vector<std::string> outline, filled;  // 'x' for the shape's cells
};

void PrintTo(const RectangleCase& c, std::ostream* out) { *out << c.what; }

class RectangleTools : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(RectangleTools, OutlineAndFilledEachCellOnce) {
  const RectangleCase& c = GetParam();
  for (const Tool* tool : {&RECTANGLE_TOOL, &FILLED_RECTANGLE_TOOL}) {
    const bool filled = tool == &FILLED_RECTANGLE_TOOL;
    EditorState state = on({});
    state.anchor = c.anchor;
    state.cursor = c.end;
    const Edit edit = finished(*tool, state).edit;
    // An outline made of four sides would meet each corner twice, and one of width or height one
    // would run over the same cells again. Comparing the sizes catches such repeats, which the set
    // alone hides.
    EXPECT_EQ(places_of(edit).size(), edit.cells.size()) << filled;
    EXPECT_EQ(places_of(edit), marked_places(filled ? c.filled : c.outline)) << filled;
    for (const CellChange& change : edit.cells) EXPECT_EQ(change.cell, PEN);
    // Its corners may be given either way round.
    state.anchor = c.end;
    state.cursor = c.anchor;
    EXPECT_EQ(places_of(tool->finish(state).edit), places_of(edit)) << filled;
  }
}

// Three by three is the smallest rectangle with a hole, so in the cases with a side of one or two
// cells the outline and the filled shape are the same. The cases with other corners given first go
// from bottom right to top left and from bottom left to top right.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RectangleTools,
    ::testing::Values(RectangleCase{"one cell", {1, 1}, {1, 1}, {"...", ".x."}, {"...", ".x."}},
                      RectangleCase{"width one", {1, 0}, {1, 3}, {".x", ".x", ".x", ".x"}, {".x", ".x", ".x", ".x"}},
                      RectangleCase{"height one", {0, 1}, {3, 1}, {"....", "xxxx"}, {"....", "xxxx"}},
                      RectangleCase{"two by two", {0, 0}, {1, 1}, {"xx", "xx"}, {"xx", "xx"}},
                      RectangleCase{"three by three", {2, 2}, {0, 0}, {"xxx", "x.x", "xxx"}, {"xxx", "xxx", "xxx"}},
                      RectangleCase{"five by four",
                                    {0, 3},
                                    {4, 0},
                                    {"xxxxx", "x...x", "x...x", "xxxxx"},
                                    {"xxxxx", "xxxxx", "xxxxx", "xxxxx"}},
                      RectangleCase{"height two", {0, 0}, {3, 1}, {"xxxx", "xxxx"}, {"xxxx", "xxxx"}}),
    [](const ::testing::TestParamInfo<RectangleCase>& info) { return test_name(info.param.what); });

TEST(RectangleTools, ReachTheFarCornerOfADocumentWiderAndTallerThanTheScreen) {
  EditorState state = on({});
  state.anchor = {100, 30};
  state.cursor = {COLUMNS - 1, ROWS - 1};
  // Columns 100 to 119 and rows 30 to 39 are 20 x 10 cells. The outline has two full rows of 20
  // and two sides of 8, the corners being counted with the rows, which makes 56.
  EXPECT_EQ(finished(FILLED_RECTANGLE_TOOL, state).edit.cells.size(), 20u * 10u);
  EXPECT_EQ(finished(RECTANGLE_TOOL, state).edit.cells.size(), 2u * 20u + 2u * 8u);
}

// --- the block -------------------------------------------------------------------

TEST(Block, CopiedRowByRowFilledAndCutToBlankCellsThenDropped) {
  EditorState state = on({"#b.", "+0#"});
  state.tool = &BLOCK_TOOL;
  // The corners are given bottom right first. The block is columns 1 to 2 and rows 0 to 1, and the
  // copy still starts from its top left: blue, blank, black shade, red.
  state.anchor = {2, 1};
  state.cursor = {1, 0};
  const ToolOutcome copied = copy_block(state);
  ASSERT_TRUE(copied.clipboard);
  EXPECT_EQ(copied.clipboard->columns, 2);
  EXPECT_EQ(copied.clipboard->rows, 2);
  EXPECT_EQ(copied.clipboard->cells, (std::vector<ArtCell>{BLUE, BLANK, cell_of_words(0, 176), RED}));
  EXPECT_TRUE(copied.edit.empty());
  EXPECT_FALSE(copied.leaves_tool);

  const ToolOutcome cut = cut_block(state);
  EXPECT_EQ(cut.clipboard, copied.clipboard);
  // The cell at 2, 0 is part of the block but blank already, so the cut lists three changes and
  // not four. The clipboard still has all four cells.
  EXPECT_EQ(cut.edit.cells, (std::vector<CellChange>{{{1, 0}, BLANK}, {{1, 1}, BLANK}, {{2, 1}, BLANK}}));
  EXPECT_TRUE(cut.leaves_tool);
  EXPECT_EQ(places_of(fill_block(state).edit), (std::set<std::pair<int, int>>{{1, 0}, {2, 0}, {1, 1}, {2, 1}}));

  // Carried out: the clipboard keeps what was cut, the block is gone, and a
  // second cut or a copy finds no block to take the clipboard's place.
  carry_out(state, cut);
  EXPECT_EQ(state.tool, nullptr);
  // The block's cells are blank by now, so a second cut or copy that still ran would put blanks
  // over what was cut. It would be lost from the clipboard, and only an undo could bring it back
  // to the document.
  run_command(state, BLOCK_TOOL, cut_block);
  run_command(state, BLOCK_TOOL, copy_block);
  EXPECT_EQ(state.clipboard, *copied.clipboard);
  EXPECT_EQ(state.history.steps_done(), 1u);
}

struct MaskCase {
  const char* what;
  ArtCell mask;
  std::vector<std::string> taken;  // 'x' where the block's commands act
};

void PrintTo(const MaskCase& c, std::ostream* out) { *out << c.what; }

class MaskedBlock : public ::testing::TestWithParam<MaskCase> {};

// The block over the whole map "#b#" "+.0": its commands take only the cells
// of the mask's colours, and a copy has blanks for the others.
TEST_P(MaskedBlock, TakesOnlyTheCellsOfTheMasksColours) {
  // The masks are told apart on this map by what a cell shows: the red mask passes over the red
  // shade, although both have foreground 12, and the black mask takes the blank and the black
  // shade alike.
  EditorState state = on({"#b#", "+.0"});
  state.tool = &BLOCK_TOOL;
  state.anchor = {0, 0};
  state.cursor = {2, 1};
  state.block_mask = GetParam().mask;
  const std::set<std::pair<int, int>> taken = marked_places(GetParam().taken);
  EXPECT_EQ(places_of(fill_block(state).edit), taken);
  std::set<std::pair<int, int>> shown;
  for (const ShownCell& cell : tool_overlay(state)) shown.insert({cell.place.column, cell.place.row});
  EXPECT_EQ(shown, taken);
  const ToolOutcome copied = copy_block(state);
  ASSERT_TRUE(copied.clipboard);
  // The clipboard keeps the block's full 3 x 2 size whatever the mask, so the cells taken stay in
  // their places relative to each other.
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(copied.clipboard->at(column, row),
                taken.contains({column, row}) ? state.document.at(column, row) : BLANK)
          << column << "," << row;
  // The cut blanks the cells taken that are not blank already.
  std::set<std::pair<int, int>> cut = taken;
  // With the black mask the cells taken are 1, 1 and 2, 1. The first is blank already, so the cut
  // is expected to change only the second.
  std::erase_if(cut, [&](auto place) { return state.document.at(place.first, place.second) == BLANK; });
  EXPECT_EQ(places_of(cut_block(state).edit), cut);
  // The mirror takes the whole block: "+.0" turns, "#b#" is its own mirror.
  EXPECT_EQ(places_of(mirror_left_right(state).edit), (std::set<std::pair<int, int>>{{0, 1}, {2, 1}}));
}

// With a mask that no cell matches, a copy still gives a clipboard, all of it blank, while fill
// and cut change nothing.
INSTANTIATE_TEST_SUITE_P(
    Colours, MaskedBlock,
    ::testing::Values(MaskCase{"red", RED, {"x.x", "..."}}, MaskCase{"the red shade", RED_SHADE, {"...", "x.."}},
                      MaskCase{"black alone, a blank or a black shade", cell_of_words(0, 176), {"...", ".xx"}},
                      MaskCase{"a colour no cell has", ArtCell{'x', 3, 5}, {"...", "..."}}));

TEST(Paste, TransparentStampsLeaveWhatIsUnderTheirBlackCells) {
  // Each clipboard cell in turn stamped on a red cell.
  struct Case {
    const char* what;
    ArtCell floating;
    bool transparent;
  };
  // A space shows its background alone, so one in magenta on black lets the red cell through,
  // while one on blue background covers it.
  for (const Case& c : {Case{"a blank", BLANK, true}, Case{"a black shade", cell_of_words(0, 176), true},
                        Case{"a space in magenta", cell_of_words(5, ' '), true},
                        Case{"a black full block of another word", cell_of_words(0x100, 219), true},
                        Case{"a red shade", RED_SHADE, false}, Case{"blue", BLUE, false},
                        Case{"a space on blue", ArtCell{' ', 7, 1}, false}}) {
    for (bool on_or_off : {false, true}) {
      EditorState state = on({"#"});
      state.cursor = {0, 0};
      // The clipboard has to be filled before the paste tool is taken up, as use_tool refuses it
      // while there is nothing to paste.
      state.clipboard = {1, 1, {c.floating}};
      state.art.transparent_stamps = on_or_off;
      ASSERT_TRUE(use_tool(state, PASTE_TOOL));
      // Both are needed, the option and a black cell. With the option off even a blank is stamped,
      // and the red cell is changed.
      const bool leaves = on_or_off && c.transparent;
      EXPECT_EQ(finished(PASTE_TOOL, state).edit.cells.size(), leaves ? 0u : 1u) << c.what << " " << on_or_off;
      EXPECT_EQ(tool_overlay(state).size(), leaves ? 0u : 1u) << c.what << " " << on_or_off;
    }
  }
}

// What a mirror of one cell holding the code makes of the code.
std::uint16_t mirrored(std::uint16_t code, ToolCommand mirror) {
  EditorState state = on({});
  state.document.at(5, 5) = {code, 7};
  // A block of one cell is mirrored onto its own place, so only the glyph can change. An edit
  // without cells then means that the glyph has no partner, and the code is returned as it came
  // in.
  state.anchor = state.cursor = {5, 5};
  const Edit edit = mirror(state).edit;
  return edit.cells.empty() ? code : edit.cells[0].cell.code;
}

struct MirrorPair {
  std::uint8_t one, other;
};

// Each pair is the other's mirror image; either way round, and twice is none.
TEST(Mirrors, PairGlyphsBothWaysAndLeaveEveryOtherGlyph) {
  // A glyph may have a different partner in each direction: 191 turns into 218 here and into 217
  // top to bottom. The two lists are therefore kept apart.
  const std::vector<MirrorPair> LEFT_RIGHT = {
      {16, 17},   {26, 27},   {'<', '>'}, {'(', ')'}, {'[', ']'}, {'{', '}'}, {'/', '\\'},
      {174, 175}, {180, 195}, {185, 204}, {187, 201}, {188, 200}, {191, 218}, {192, 217}};
  const std::vector<MirrorPair> TOP_BOTTOM = {{24, 25},   {30, 31},   {'/', '\\'}, {220, 223}, {191, 217},
                                              {218, 192}, {194, 193}, {187, 188},  {201, 200}, {203, 202}};
  for (auto [mirror, pairs] : {std::pair{&mirror_left_right, LEFT_RIGHT}, std::pair{&mirror_top_bottom, TOP_BOTTOM}}) {
    std::set<int> paired;
    for (MirrorPair pair : pairs) {
      EXPECT_EQ(mirrored(pair.one, mirror), pair.other) << int(pair.one);
      EXPECT_EQ(mirrored(pair.other, mirror), pair.one) << int(pair.other);
      paired.insert({pair.one, pair.other});
    }
    // Goes through all codes of one byte, so a glyph paired by the mirror but not listed above
    // fails here. A new pair has to be added to the list as well.
    for (int code = 0; code < 256; ++code) {
      EXPECT_EQ(mirrored(mirrored(code, mirror), mirror), code) << code;
      if (!paired.count(code)) {
        EXPECT_EQ(mirrored(code, mirror), code) << code;
      }
    }
    // A picture's high byte stays as it was.
    EXPECT_EQ(mirrored(0x1200 | pairs[0].one, mirror), 0x1200 | pairs[0].other);
  }
  // Symmetric glyphs, and the letters at 221 and 222 where other code pages
  // have half blocks.
  for (std::uint16_t code : {219, 176, 177, 178, 196, 197, 206, 221, 222, int{'A'}})
    EXPECT_EQ(mirrored(code, mirror_left_right), code) << code;
  // Some of these do have a partner left to right, such as 180 and 195 or '<', but look the same
  // or have no counterpart upside down.
  for (std::uint16_t code : {219, 179, 186, 197, 195, 180, 204, 185, int{'<'}, int{'('}})
    EXPECT_EQ(mirrored(code, mirror_top_bottom), code) << code;
}

TEST(Mirrors, TurnTheBlockAndItsGlyphs) {
  EditorState state = on({});
  const ArtCell LEFT_ARROW{17, 15}, RIGHT_ARROW{16, 15}, CORNER{218, 9}, HALF_UP{223, 2};
  state.document.at(101, 31) = RIGHT_ARROW;  // block (101, 31) - (103, 32)
  state.document.at(102, 31) = RED;
  state.document.at(103, 32) = CORNER;
  state.document.at(102, 32) = HALF_UP;
  state.anchor = {101, 31};
  state.cursor = {103, 32};
  auto after = [](const Edit& edit) {
    // Keyed by place, so the comparison does not depend on the order in which the mirror lists its
    // changes.
    std::map<std::pair<int, int>, ArtCell> cells;
    for (const CellChange& change : edit.cells) cells[{change.place.column, change.place.row}] = change.cell;
    return cells;
  };
  // The middle column stays where it is; only cells that change are listed.
  EXPECT_EQ(after(mirror_left_right(state).edit),
            (std::map<std::pair<int, int>, ArtCell>{
                {{101, 31}, BLANK}, {{103, 31}, LEFT_ARROW}, {{101, 32}, ArtCell{191, 9}}, {{103, 32}, BLANK}}));
  EXPECT_EQ(after(mirror_top_bottom(state).edit), (std::map<std::pair<int, int>, ArtCell>{{{101, 31}, BLANK},
                                                                                          {{102, 31}, ArtCell{220, 2}},
                                                                                          {{103, 31}, ArtCell{192, 9}},
                                                                                          {{101, 32}, RIGHT_ARROW},
                                                                                          {{102, 32}, RED},
                                                                                          {{103, 32}, BLANK}}));
}

// --- paste -------------------------------------------------------------------------

TEST(Paste, FloatsTheClipboardAtTheCursorAsFarAsTheDocumentReaches) {
  EditorState state = on({});
  EXPECT_FALSE(use_tool(state, PASTE_TOOL));  // nothing to paste
  EXPECT_EQ(state.tool, nullptr);
  state.clipboard = {3, 2, {RED, BLUE, BLANK, RED_SHADE, RED, BLUE}};
  EXPECT_TRUE(use_tool(state, PASTE_TOOL));
  struct Case {
    ArtPlace cursor;
    std::vector<ArtPlace> places;
  };
  // The clipboard is 3 x 2 and is cut off at the document's edge: at 118, 38 only columns 118 and
  // 119 and rows 38 and 39 are left, four of its six cells, and at 119, 39 a single one.
  for (const Case& c : {Case{{0, 0}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
                        Case{{118, 38}, {{118, 38}, {119, 38}, {118, 39}, {119, 39}}}, Case{{119, 39}, {{119, 39}}},
                        Case{{60, 39}, {{60, 39}, {61, 39}, {62, 39}}}}) {
    state.cursor = c.cursor;
    const std::vector<ShownCell> floating = tool_overlay(state);
    ASSERT_EQ(floating.size(), c.places.size()) << c.cursor.column << "," << c.cursor.row;
    for (std::size_t i = 0; i < floating.size(); ++i) {
      EXPECT_EQ(floating[i].place, c.places[i]);
      // The position in the overlay cannot serve as the index into the clipboard once cells are
      // cut off. At 118, 38 the third cell shown is at 118, 39, which is column 0 of row 1 and so
      // clipboard cell 3.
      int column = floating[i].place.column - c.cursor.column, row = floating[i].place.row - c.cursor.row;
      EXPECT_EQ(floating[i].look, floating_look(cell_look(state.clipboard.cells[row * 3 + column])));
    }
  }
  // Stamping leaves out what the document holds already, and floats on.
  state.cursor = {0, 0};
  // The clipboard's first cell now matches the document, and its third is a blank over a blank, so
  // four of the six are left to change.
  state.document.at(0, 0) = RED;
  const ToolOutcome stamped = finished(PASTE_TOOL, state);
  EXPECT_EQ(places_of(stamped.edit), (std::set<std::pair<int, int>>{{1, 0}, {0, 1}, {1, 1}, {2, 1}}));
  EXPECT_FALSE(stamped.leaves_tool);
}

// Floating, the clipboard blinks, its black cells a blinking shade: it never
// looks like the document.
TEST(Paste, LooksFloatingOverEveryCell) {
  for (const ArtCell& cell : {RED, BLUE, BLANK, RED_SHADE, ArtCell{'A', 15, 1}, ArtCell{' ', 7, 4}}) {
    const ScreenCell look = cell_look(cell), floating = floating_look(look);
    EXPECT_NE(floating, look);
    EXPECT_TRUE(attr_blink(floating.attr));
  }
  // Blinking acts on the foreground only, so a blank would show no sign of it. It becomes the
  // shade 176 with attribute 0x88, the blink bit and colour 8 on black.
  EXPECT_EQ(floating_look(cell_look(BLANK)), (ScreenCell{176, 0x88}));
}

// --- a marked block shows over every cell ----------------------------------------------

// The colour a look shows alone, or -1.
int solid_of(const ScreenCell& look) {
  // The attribute is split back into its two colours to ask the question of a cell. The casts are
  // needed because braces do not allow an int to be narrowed.
  return solid_colour({look.code, static_cast<std::uint8_t>(attr_foreground(look.attr)),
                       static_cast<std::uint8_t>(attr_background(look.attr))});
}

TEST(MarkedBlock, ShowsOverEveryCellAFullBlockABlankAndGreyToo) {
  for (int colour = 0; colour < 16; ++colour)
    for (std::uint16_t code : {219, 32, 0, 255, 176, 177, 178, int{'A'}, 223}) {
      const ArtCell cell{code, static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour < 8 ? 0 : 1)};
      const ScreenCell look = cell_look(cell), marked = marked_look(look);
      // What shows is compared besides code and attribute, because two different looks can show
      // the same thing. Black on black is black with any glyph, so swapping its two colours would
      // mark nothing.
      const int solid = solid_of(look);
      // Where the cell shows one colour, the mark shows another or a pattern.
      if (solid >= 0) {
        EXPECT_NE(solid_of(marked), solid) << colour << " " << code;
      }
      EXPECT_NE(marked, look) << colour << " " << code;
    }
  // A cleared picture cell marks grey, as it always did.
  EXPECT_EQ(marked_look(cell_look(BLANK)), (ScreenCell{' ', 0x70}));
}

TEST(MarkedBlock, IsShownOverTheBlockOnly) {
  EditorState state = on({"#0.", "b+."});
  state.cursor = {1, 1};
  EXPECT_TRUE(tool_overlay(state).empty());  // painting shows nothing over the document
  // The block is anchored at the cursor's place at this moment, 1, 1, so the cursor has to be set
  // before the tool is taken up and moved after it. The block is then two cells by two.
  use_tool(state, BLOCK_TOOL);
  state.cursor = {0, 0};
  const std::vector<ShownCell> shown = tool_overlay(state);
  ASSERT_EQ(shown.size(), 4u);
  for (const ShownCell& cell : shown)
    EXPECT_EQ(cell.look, marked_look(cell_look(state.document.at(cell.place.column, cell.place.row))));
}

// --- the colour picker ----------------------------------------------------------------

TEST(Picker, TakesThePanelsColoursAndTheBrushesInThePictureModeAndAllInTheArtMode) {
  struct Case {
    std::uint16_t colour, glyph;
    int colour_taken, brush_taken;  // -1: kept
  };
  // Colour and glyph are decided separately: 12 with 'A' takes the colour and keeps the brush. The
  // words are compared whole: 0x10C and 0x1DB end in the bytes 12 and 219, but neither is taken.
  for (const Case& c : {Case{12, 219, 12, 219}, Case{0, 176, 0, 176}, Case{15, 177, 15, 177}, Case{3, 178, -1, 178},
                        Case{12, 'A', 12, -1}, Case{0x10C, 0x1DB, -1, -1}, Case{28, 219, -1, 219}}) {
    EditorState state = on({});
    state.mode = EditorMode::PICTURE;
    // None of the cells above has colour 9, so a colour that was taken cannot be mistaken for one
    // that was kept.
    state.current_colour = 9;
    state.current_brush = 178;
    state.cursor = {70, 30};
    state.document.at(70, 30) = cell_of_words(c.colour, c.glyph);
    // The picker does its work as it is taken up, with no finish to follow, and leaves no step in
    // the history to undo.
    EXPECT_TRUE(use_tool(state, COLOUR_PICKER_TOOL));
    EXPECT_EQ(state.current_colour, c.colour_taken < 0 ? 9 : c.colour_taken) << c.colour << "," << c.glyph;
    EXPECT_EQ(state.current_brush, c.brush_taken < 0 ? 178 : c.brush_taken) << c.colour << "," << c.glyph;
    EXPECT_EQ(state.history.steps_done(), 0u);
  }
  EditorState art = on({});
  art.document.at(3, 4) = {'Q', 13, 5};
  art.cursor = {3, 4};
  use_tool(art, COLOUR_PICKER_TOOL);
  EXPECT_EQ(art.current_brush, 'Q');
  EXPECT_EQ(art.current_colour, 13);
  EXPECT_EQ(art.current_background, 5);
}

// --- driving a tool -------------------------------------------------------------------

TEST(DrivingATool, TheArrowsAndTheMouseStopAtTheDocumentsEdge) {
  EditorState state = on({});
  state.cursor = {COLUMNS - 2, ROWS - 2};
  use_tool(state, LINE_TOOL);
  EXPECT_EQ(state.anchor, (ArtPlace{COLUMNS - 2, ROWS - 2}));
  // 118 + 5 and 38 + 3 both go past the edge, and each is held by itself to the last column and
  // row, 119 and 39.
  move_tool(state, 5, 3);
  EXPECT_EQ(state.cursor, (ArtPlace{COLUMNS - 1, ROWS - 1}));
  move_tool(state, -500, -500);
  EXPECT_EQ(state.cursor, (ArtPlace{0, 0}));
  EXPECT_EQ(state.held_in_document({-3, 200}), (ArtPlace{0, ROWS - 1}));

  // Pressed, dragged and released: the line drawn from the press, one step.
  tool_press(state, {10, 10});
  tool_drag(state, {20, 10});
  // The press has moved the anchor to 10, 10, so the line shown runs over columns 10 to 20, both
  // included, and no longer from the corner where the tool was taken up.
  EXPECT_EQ(tool_overlay(state).size(), 11u);
  // The release brings its own place, so the line ends at column 30 and not where the last drag
  // left it. It then finishes the tool, and the whole gesture is one step in the history.
  tool_release(state, {30, 10});
  EXPECT_EQ(state.tool, nullptr);
  EXPECT_EQ(state.history.steps_done(), 1u);
  EXPECT_EQ(state.document.at(30, 10), PEN);
  EXPECT_EQ(state.document.at(31, 10), BLANK);

  // A block stays as the mouse stretched it; its key again drops it.
  use_tool(state, BLOCK_TOOL);
  tool_press(state, {1, 1});
  tool_release(state, {4, 3});
  EXPECT_EQ(state.tool, &BLOCK_TOOL);
  EXPECT_EQ(state.block(), (Area{1, 1, 4, 3}));
  // While a tool is held, use_tool answers false for another one and leaves the block alone. The
  // same tool again answers true and lets go of it.
  EXPECT_FALSE(use_tool(state, LINE_TOOL));  // another tool's key does nothing
  EXPECT_TRUE(use_tool(state, BLOCK_TOOL));
  EXPECT_EQ(state.tool, nullptr);
}

TEST(DrivingATool, AShapesKeyAgainDrawsItAndEnterDoesToo) {
  for (bool by_enter : {false, true}) {
    EditorState state = on({});
    state.cursor = {5, 5};
    use_tool(state, RECTANGLE_TOOL);
    // The anchor stays at 5, 5 and the cursor goes to 7, 7. The blank cell at 6, 6 shows below
    // that the outline was drawn and not the filled shape.
    move_tool(state, 2, 2);
    if (by_enter)
      finish_tool(state);
    else
      use_tool(state, RECTANGLE_TOOL);
    EXPECT_EQ(state.tool, nullptr) << by_enter;
    EXPECT_EQ(state.history.steps_done(), 1u) << by_enter;
    EXPECT_EQ(state.document.at(5, 5), PEN) << by_enter;
    EXPECT_EQ(state.document.at(6, 6), BLANK) << by_enter;
    EXPECT_EQ(state.document.at(7, 7), PEN) << by_enter;
  }
}

}  // namespace
