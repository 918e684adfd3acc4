// The drawing tools as tables, without a console: each from a small picture
// and a session to the cells it changes.
#include <algorithm>
#include <map>
#include <set>

#include "drawing_session.h"
#include "overlay.h"
#include "scenario.h"
#include "tools.h"

// Declared outside the unnamed namespace, since a declaration within it would have internal
// linkage and name a different function.
void PrintTo(const Place& place, std::ostream* out);

namespace {

// A cell is written colour first, then glyph. The tests compare whole cells, so RED and RED_SHADE
// differ although their colour is the same.
const Cell CLEARED{CLEAR_COLOUR, CLEAR_GLYPH};
const Cell RED{12, 219}, RED_SHADE{12, 176}, BLUE{1, 219};

// A picture cleared but for the map, laid from its top left corner: '.' a
// cleared cell, '#' red, '+' a red shade, 'b' blue, and '0' to '3' black
// cells of other words.
Picture picture_of(const std::vector<std::string>& map) {
  // The black cells differ in their stored words but not in their look: 16 and 0x100 have zero in
  // their low four bits, and a space shows no text colour. A character outside this table makes
  // CELLS.at throw, so a mistyped map fails loudly.
  const std::map<char, Cell> CELLS = {{'.', CLEARED},    {'#', RED},        {'+', RED_SHADE}, {'b', BLUE},
                                      {'0', {0, 176}},   {'1', {16, 177}},  {'2', {5, ' '}},  {'3', {0x100, 219}}};
  // Cells beyond the map stay cleared, which matters to the fills: a region of cleared cells that
  // reaches the map's edge goes on over the rest of the canvas. Picture positions count from 1,
  // column first, hence the + 1 on both indices.
  Picture p = cleared_picture();
  for (std::size_t row = 0; row < map.size(); ++row)
    for (std::size_t column = 0; column < map[row].size(); ++column)
      p.at(static_cast<int>(column) + 1, static_cast<int>(row) + 1) = CELLS.at(map[row][column]);
  return p;
}

// The set forgets order and duplicates. Tests that care about duplicates compare its size with
// that of the changes: a cell listed twice makes the set the smaller one.
std::set<std::pair<int, int>> places_of(const Changes& changes) {
  std::set<std::pair<int, int>> places;
  for (const ChangedCell& change : changes) places.insert({change.place.column, change.place.row});
  return places;
}

// The places of the map marked 'x'.
std::set<std::pair<int, int>> marked_places(const std::vector<std::string>& map) {
  // Uses the same positions as picture_of, so the x in the top left corner is (1, 1) and a map of
  // changes can be laid over the map of the picture.
  std::set<std::pair<int, int>> places;
  for (std::size_t row = 0; row < map.size(); ++row)
    for (std::size_t column = 0; column < map[row].size(); ++column)
      if (map[row][column] == 'x') places.insert({static_cast<int>(column) + 1, static_cast<int>(row) + 1});
  return places;
}

// A session on a picture of its own, its pen a yellow dark shade.
struct OnPicture {
  explicit OnPicture(const Picture& start) : picture(start) {
    // 14 and 178 are the two halves of PEN, which the tests expect in the cells a tool draws. The
    // maps have no such cell, so drawing on a picture made from them changes every cell the tool
    // covers.
    session.current_colour = 14;
    session.current_brush = 178;
  }
  // Has to stand before session, because members are initialised in the order of their declaration
  // and session is built from this one. The session goes on seeing later writes to it: several
  // tests change on.picture after construction and expect the tools to notice.
  Picture picture;
  DrawingSession session{picture};
};

const Cell PEN{14, 178};

// --- flood fill ----------------------------------------------------------------

struct FillCase {
  const char* what;
  // The rows of a map have to be equally long, as the test takes the map's width from the first
  // one.
  std::vector<std::string> picture;
  Place cursor;
  std::vector<std::string> filled;  // 'x' where the fill changes a cell
  int filled_elsewhere = 0;         // cells beyond the maps' width or height
};

void PrintTo(const FillCase& c, std::ostream* out) { *out << c.what; }

class FloodFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(FloodFill, ChangesTheRegionThatLooksLikeTheCursorsCell) {
  const FillCase& c = GetParam();
  OnPicture on(picture_of(c.picture));
  on.session.cursor = c.cursor;
  // The tools return their changes instead of making them, so the picture has to equal this copy
  // after the fill.
  const Picture before = on.picture;
  Changes changes = flood_fill(on.session);
  EXPECT_TRUE(on.picture == before);
  for (const ChangedCell& change : changes) EXPECT_EQ(change.cell, PEN);
  EXPECT_EQ(places_of(changes).size(), changes.size());  // each cell once
  std::set<std::pair<int, int>> within_maps, beyond;
  // An empty map has no first row to measure. Its width is then 0, and every filled cell counts as
  // beyond the map.
  const int map_columns = static_cast<int>(c.picture.empty() ? 0 : c.picture[0].size());
  const int map_rows = static_cast<int>(c.picture.size());
  // Cells inside the map are compared one by one with the marks, while those outside are only
  // counted. With the default of 0 for filled_elsewhere, a fill that leaks out of its map fails.
  for (auto place : places_of(changes))
    (place.first <= map_columns && place.second <= map_rows ? within_maps : beyond).insert(place);
  EXPECT_EQ(within_maps, marked_places(c.filled));
  EXPECT_EQ(static_cast<int>(beyond.size()), c.filled_elsewhere);
}

// The ring case fills from the right-hand column of a map of 6 by 3 cells. From there it reaches
// the whole canvas outside the map, which is the total less 18, but not the three cleared cells
// the ring encloses. In the left edge case a red second column, 22 rows tall, shuts the first one
// off, so a step from column 1 round to the last column would show as cells beyond the map.
INSTANTIATE_TEST_SUITE_P(
    Regions, FloodFill,
    ::testing::Values(
        FillCase{"empty canvas", {}, {20, 10}, {}, PICTURE_COLUMNS * PICTURE_ROWS},
        FillCase{"inside a ring, not the hole's outside",
                 {"#####.", "#...#.", "#.#.#.", "#...#.", "#####."},
                 {2, 2},
                 {"......", ".xxx..", ".x.x..", ".xxx..", "......"}},
        FillCase{"outside a ring, round it, not into it",
                 {"#####.", "#...#.", "#####."},
                 {6, 1},
                 {".....x", ".....x", ".....x"},
                 PICTURE_COLUMNS * PICTURE_ROWS - 18},
        FillCase{"the ring itself",
                 {".###.", ".#.#.", ".###."},
                 {2, 1},
                 {".xxx.", ".x.x.", ".xxx."}},
        FillCase{"no corner to corner step",
                 {"#.", ".#"},
                 {1, 1},
                 {"x.", ".."}},
        FillCase{"never round the left edge to the right",
                 {".#", ".#", ".#", ".#", ".#", ".#", ".#", ".#", ".#", ".#", ".#",
                  ".#", ".#", ".#", ".#", ".#", ".#", ".#", ".#", ".#", ".#", ".#"},
                 {1, 5},
                 {"x.", "x.", "x.", "x.", "x.", "x.", "x.", "x.", "x.", "x.", "x.",
                  "x.", "x.", "x.", "x.", "x.", "x.", "x.", "x.", "x.", "x.", "x."}},
        FillCase{"nor round the top edge to the bottom",
                 {"bbb", "###"},
                 {2, 1},
                 {"xxx", "..."}},
        FillCase{"every black cell looks alike",
                 {"0123#", "#####"},
                 {1, 1},
                 {"xxxx.", "....."}},
        FillCase{"the same glyph in another colour is another region",
                 {"#b#", "###"},
                 {1, 1},
                 {"x.x", "xxx"}},
        FillCase{"the same colour in another glyph is another region",
                 {"#+#", "###"},
                 {2, 1},
                 {".x.", "..."}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return test_name(info.param.what); });

TEST(FloodFillPen, LeavesOutTheCellsThatHoldThePenAlready) {
  OnPicture on(picture_of({"##", "##"}));
  on.session.current_colour = 12;
  on.session.current_brush = 219;
  on.session.cursor = {1, 1};
  // The region is all red and the pen is that same red, so the fill finds its cells but has
  // nothing to change.
  EXPECT_TRUE(flood_fill(on.session).empty());
  // A fill of the eraser over black cells changes those that are not (0, brush).
  OnPicture black(picture_of({"0.#"}));
  black.session.current_colour = 0;
  black.session.current_brush = 176;
  black.session.cursor = {2, 1};
  Changes changes = flood_fill(black.session);
  // Two cells of the canvas are missing: (1, 1) is black but holds 0, 176 already, and (3, 1) is
  // red and so not part of the region. The cleared cells count as black and do change, since their
  // stored words differ from the pen.
  EXPECT_EQ(changes.size(), static_cast<std::size_t>(PICTURE_COLUMNS * PICTURE_ROWS - 2));
  EXPECT_EQ(places_of(changes).count({1, 1}), 0u);
  EXPECT_EQ(places_of(changes).count({3, 1}), 0u);
}

// --- lines and rectangles ------------------------------------------------------

struct LineCase {
  const char* what;
  Place from, to;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class LineCells : public ::testing::TestWithParam<LineCase> {};

// From the anchor to the cursor, both included, one neighbouring cell a step
// without a gap, as many cells as the longer side, never stepping back.
TEST_P(LineCells, RunWithoutGapsFromTheAnchorToTheCursor) {
  const LineCase& c = GetParam();
  OnPicture on(picture_of({}));
  on.session.anchor = c.from;
  on.session.cursor = c.to;
  // shape_places gets the ends directly and gives the bare cells, while line_cells below takes
  // them from the session and gives the changes.
  std::vector<Place> line = shape_places(Tool::LINE, c.from, c.to);
  int dx = c.to.column - c.from.column, dy = c.to.row - c.from.row;
  // From (1, 1) to (53, 22) the sides are 52 and 21, so the line has 53 cells. A wrong length ends
  // the test, because front and back are undefined on an empty vector.
  ASSERT_EQ(static_cast<int>(line.size()), std::max(std::abs(dx), std::abs(dy)) + 1);
  EXPECT_EQ(line.front(), c.from);
  EXPECT_EQ(line.back(), c.to);
  for (std::size_t i = 1; i < line.size(); ++i) {
    int step_x = line[i].column - line[i - 1].column, step_y = line[i].row - line[i - 1].row;
    EXPECT_LE(std::abs(step_x), 1);
    EXPECT_LE(std::abs(step_y), 1);
    EXPECT_TRUE(step_x == 0 || (step_x > 0) == (dx > 0));
    EXPECT_TRUE(step_y == 0 || (step_y > 0) == (dy > 0));
  }
  Changes cells = line_cells(on.session);
  // On a cleared picture no cell holds the pen yet, so nothing is left out and the changes follow
  // the line cell by cell, in its order.
  EXPECT_EQ(cells.size(), line.size());
  for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i], (ChangedCell{line[i], PEN}));
}

// The cases cover steep and flat lines in all four diagonal directions, the straight ones along
// both axes, an exact diagonal, and a line whose ends coincide and which is still one cell.
INSTANTIATE_TEST_SUITE_P(
    Octants, LineCells,
    ::testing::Values(LineCase{"one cell", {9, 9}, {9, 9}}, LineCase{"east", {9, 9}, {20, 9}},
                      LineCase{"west", {9, 9}, {1, 9}}, LineCase{"north", {9, 9}, {9, 1}},
                      LineCase{"south", {9, 9}, {9, 22}}, LineCase{"east north east", {9, 9}, {20, 5}},
                      LineCase{"north north east", {9, 9}, {12, 1}}, LineCase{"north north west", {9, 9}, {6, 1}},
                      LineCase{"west north west", {20, 9}, {1, 3}}, LineCase{"west south west", {20, 9}, {1, 14}},
                      LineCase{"south south west", {20, 9}, {14, 22}}, LineCase{"south south east", {20, 9}, {27, 22}},
                      LineCase{"east south east", {1, 1}, {53, 22}}, LineCase{"diagonal", {5, 5}, {15, 15}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return test_name(info.param.what); });

// Along the longer side each step moves one cell and the other coordinate is rounded. From (1, 1)
// to (7, 3) the row grows by a third a column: 1, 1.33, 1.67, 2, 2.33, 2.67, 3 round to 1, 1, 2,
// 2, 2, 3, 3. The second line does the same with rows and columns exchanged, going backwards.
// Neither passes through a half, so how ties are rounded stays open.
TEST(LineCellsExactly, AreTheCellsNearestTheStraightLine) {
  // Where the straight line passes nearer one cell than the other.
  EXPECT_EQ(shape_places(Tool::LINE, {1, 1}, {7, 3}),
            (std::vector<Place>{{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 3}, {7, 3}}));
  EXPECT_EQ(shape_places(Tool::LINE, {3, 7}, {1, 1}),
            (std::vector<Place>{{3, 7}, {3, 6}, {2, 5}, {2, 4}, {2, 3}, {1, 2}, {1, 1}}));
  // Cells that hold the pen already are no change.
  OnPicture on(picture_of({}));
  on.picture.at(3, 1) = PEN;
  on.session.anchor = {1, 1};
  on.session.cursor = {5, 1};
  EXPECT_EQ(places_of(line_cells(on.session)), (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {4, 1}, {5, 1}}));
}

struct RectangleCase {
  const char* what;
  Place anchor, end;
  std::vector<std::string> outline, filled;  // 'x' for the shape's cells
};

void PrintTo(const RectangleCase& c, std::ostream* out) { *out << c.what; }

class RectCells : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(RectCells, OutlineAndFilledEachCellOnce) {
  const RectangleCase& c = GetParam();
  for (bool filled : {false, true}) {
    OnPicture on(picture_of({}));
    on.session.anchor = c.anchor;
    on.session.cursor = c.end;
    Changes cells = rect_cells(on.session, filled);
    // Corners belong to two sides at once. Four full sides of the five by four rectangle would
    // list 5 + 5 + 4 + 4 = 18 cells where the outline has 14, and the set's size would give that
    // away.
    EXPECT_EQ(places_of(cells).size(), cells.size()) << filled;
    EXPECT_EQ(places_of(cells), marked_places(filled ? c.filled : c.outline)) << filled;
    for (const ChangedCell& cell : cells) EXPECT_EQ(cell.cell, PEN);
    // Its corners may be given either way round.
    on.session.anchor = c.end;
    // The places are compared as sets, so the order of the cells may depend on which corner is the
    // anchor.
    on.session.cursor = c.anchor;
    EXPECT_EQ(places_of(rect_cells(on.session, filled)), places_of(cells)) << filled;
  }
}

// A rectangle only one or two cells wide or high has no inside, so its outline and its filled form
// are the same. Three by three is the smallest with a hole, the single cell in its middle.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RectCells,
    ::testing::Values(RectangleCase{"one cell", {2, 2}, {2, 2}, {"...", ".x."}, {"...", ".x."}},
                      RectangleCase{"width one", {2, 1}, {2, 4}, {".x", ".x", ".x", ".x"}, {".x", ".x", ".x", ".x"}},
                      RectangleCase{"height one", {1, 2}, {4, 2}, {"....", "xxxx"}, {"....", "xxxx"}},
                      RectangleCase{"two by two", {1, 1}, {2, 2}, {"xx", "xx"}, {"xx", "xx"}},
                      RectangleCase{"three by three", {3, 3}, {1, 1}, {"xxx", "x.x", "xxx"}, {"xxx", "xxx", "xxx"}},
                      RectangleCase{"five by four",
                                    {1, 4},
                                    {5, 1},
                                    {"xxxxx", "x...x", "x...x", "xxxxx"},
                                    {"xxxxx", "xxxxx", "xxxxx", "xxxxx"}},
                      RectangleCase{"height two", {1, 1}, {4, 2}, {"xxxx", "xxxx"}, {"xxxx", "xxxx"}}),
    [](const ::testing::TestParamInfo<RectangleCase>& info) { return test_name(info.param.what); });

// --- the block -------------------------------------------------------------------

TEST(Block, CopiedRowByRowFilledAndCutToClearedCells) {
  OnPicture on(picture_of({"#b.", "+0#"}));
  // The anchor is the lower right corner and the cursor the upper left, so the block of columns 2
  // to 3 and rows 1 to 2 has to be put in order before it is read.
  on.session.anchor = {3, 2};
  on.session.cursor = {2, 1};
  CellBlock copied = copied_block(on.session);
  EXPECT_EQ(copied.columns, 2);
  EXPECT_EQ(copied.rows, 2);
  // Row 1 gives blue and cleared, row 2 the black shade and red.
  EXPECT_EQ(copied.cells, (std::vector<Cell>{BLUE, CLEARED, Cell{0, 176}, RED}));
  // The black cell at (2, 2) is cut as well: whether a cell is a change depends on its stored
  // words, not on its look.
  EXPECT_EQ(cut_cells(on.session),
            (Changes{{{2, 1}, CLEARED}, {{2, 2}, CLEARED}, {{3, 2}, CLEARED}}));  // (3, 1) is cleared already
  // The pen differs from all four cells, the cleared one at (3, 1) included, so the fill lists the
  // whole block.
  EXPECT_EQ(places_of(block_fill_cells(on.session)),
            (std::set<std::pair<int, int>>{{2, 1}, {3, 1}, {2, 2}, {3, 2}}));
}

struct MirrorPair {
  std::uint8_t one, other;
};

// Each pair is the other's mirror image; either way round, and twice is none.
TEST(MirroredGlyph, PairsBothWaysAndEveryOtherGlyphStays) {
  // A glyph may have a partner in both tables, and a different one in each: 191 turns into 218
  // left to right but into 217 top to bottom.
  const std::vector<MirrorPair> LEFT_RIGHT = {
      {16, 17},   {26, 27},   {'<', '>'}, {'(', ')'}, {'[', ']'}, {'{', '}'}, {'/', '\\'},
      {174, 175}, {180, 195}, {185, 204}, {187, 201}, {188, 200}, {191, 218}, {192, 217}};
  const std::vector<MirrorPair> TOP_BOTTOM = {{24, 25},   {30, 31},   {'/', '\\'}, {220, 223}, {191, 217},
                                              {218, 192}, {194, 193}, {187, 188},  {201, 200}, {203, 202}};
  for (auto [mirror, pairs] : {std::pair{Mirror::LEFT_RIGHT, LEFT_RIGHT}, std::pair{Mirror::TOP_BOTTOM, TOP_BOTTOM}}) {
    std::set<int> paired;
    for (MirrorPair pair : pairs) {
      EXPECT_EQ(mirrored_glyph(pair.one, mirror), pair.other) << int(pair.one);
      EXPECT_EQ(mirrored_glyph(pair.other, mirror), pair.one) << int(pair.other);
      // Collected as ints, to be looked up by the loop over all 256 codes, which then demands that
      // a glyph missing from the table is its own mirror image.
      paired.insert({pair.one, pair.other});
    }
    for (int code = 0; code < 256; ++code) {
      EXPECT_EQ(mirrored_glyph(mirrored_glyph(code, mirror), mirror), code) << code;
      if (!paired.count(code)) {
        EXPECT_EQ(mirrored_glyph(code, mirror), code) << code;
      }
    }
    // The high byte stays as it was.
    EXPECT_EQ(mirrored_glyph(0x1200 | pairs[0].one, mirror), 0x1200 | pairs[0].other);
  }
  // Symmetric glyphs, and the letters at 221 and 222 where other code pages
  // have half blocks.
  for (std::uint16_t code : {219, 176, 177, 178, 196, 197, 206, 221, 222, int{'A'}})
    EXPECT_EQ(mirrored_glyph(code, Mirror::LEFT_RIGHT), code) << code;
  // Here 195, 180, 204, 185, '<' and '(' stay, although each has a partner left to right. The int
  // braces give the list a single element type; a mix of int and char would not compile.
  for (std::uint16_t code : {219, 179, 186, 197, 195, 180, 204, 185, int{'<'}, int{'('}})
    EXPECT_EQ(mirrored_glyph(code, Mirror::TOP_BOTTOM), code) << code;
}

TEST(MirrorCells, TurnTheBlockAndItsGlyphs) {
  Picture p = picture_of({});
  const Cell LEFT_ARROW{15, 17}, RIGHT_ARROW{15, 16}, CORNER{9, 218}, HALF_UP{2, 223};
  // The upper row reads arrow, red, cleared and the lower one cleared, half block, corner. Both
  // axes thus move cells as well as turn glyphs.
  p.at(2, 2) = RIGHT_ARROW;  // block (2, 2) - (4, 3)
  p.at(3, 2) = RED;
  p.at(4, 3) = CORNER;
  p.at(3, 3) = HALF_UP;
  OnPicture on(p);
  on.session.anchor = {2, 2};
  on.session.cursor = {4, 3};
  Changes left_right = mirror_cells(on.session, Mirror::LEFT_RIGHT);
  // Keyed by place, so the comparison does not depend on the order in which the changes are
  // listed.
  std::map<std::pair<int, int>, Cell> after;
  for (const ChangedCell& change : left_right) after[{change.place.column, change.place.row}] = change.cell;
  // The middle column stays where it is; only cells that change are listed.
  EXPECT_EQ(after, (std::map<std::pair<int, int>, Cell>{
                       {{2, 2}, CLEARED}, {{4, 2}, LEFT_ARROW}, {{2, 3}, Cell{9, 191}}, {{4, 3}, CLEARED}}));
  // Starts from the same picture as the first mirror, not from its result, since mirror_cells only
  // returns changes. The rows trade places: the corner goes from (4, 3) up to (4, 2) and turns
  // from 218 into 192, while the red cell moves down unchanged. All six cells differ from what was
  // there, so all six are listed.
  Changes top_bottom = mirror_cells(on.session, Mirror::TOP_BOTTOM);
  after.clear();
  for (const ChangedCell& change : top_bottom) after[{change.place.column, change.place.row}] = change.cell;
  EXPECT_EQ(after, (std::map<std::pair<int, int>, Cell>{{{2, 2}, CLEARED},
                                                        {{3, 2}, Cell{2, 220}},
                                                        {{4, 2}, Cell{9, 192}},
                                                        {{2, 3}, RIGHT_ARROW},
                                                        {{3, 3}, RED},
                                                        {{4, 3}, CLEARED}}));
}

// --- paste -------------------------------------------------------------------------

TEST(PasteCells, TheClipboardAtTheCursorAsFarAsTheCanvasReaches) {
  OnPicture on(picture_of({}));
  // Three columns by two rows, stored row by row: the second row begins at index 3 with the red
  // shade.
  on.session.clipboard = {3, 2, {RED, BLUE, CLEARED, RED_SHADE, RED, BLUE}};
  struct Case {
    Place cursor;
    std::vector<Place> places;
  };
  // The canvas ends at column 53 and row 22. With the cursor at (52, 21) only two columns and two
  // rows remain, and at (53, 22) a single cell.
  for (const Case& c : {Case{{1, 1}, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
                        Case{{52, 21}, {{52, 21}, {53, 21}, {52, 22}, {53, 22}}}, Case{{53, 22}, {{53, 22}}},
                        Case{{20, 22}, {{20, 22}, {21, 22}, {22, 22}}}}) {
    on.session.cursor = c.cursor;
    Changes floating = floating_cells(on.session);
    // A wrong count ends the test, since the loop below indexes c.places by the position in
    // floating.
    ASSERT_EQ(floating.size(), c.places.size()) << c.cursor.column << "," << c.cursor.row;
    for (std::size_t i = 0; i < floating.size(); ++i) {
      EXPECT_EQ(floating[i].place, c.places[i]);
      int column = floating[i].place.column - c.cursor.column, row = floating[i].place.row - c.cursor.row;
      // The clipboard's own width of 3 stays the stride even where the paste is cut: at cursor
      // (52, 21) the cell at (52, 22) is row 1, column 0, index 3, not index 2. Floating cells
      // also include those that equal the picture, unlike paste_cells below.
      EXPECT_EQ(floating[i].cell, on.session.clipboard.cells[row * 3 + column]);
    }
  }
  // Stamping leaves out what the picture holds already.
  on.session.cursor = {1, 1};
  on.picture.at(1, 1) = RED;
  EXPECT_EQ(places_of(paste_cells(on.session)),
            (std::set<std::pair<int, int>>{{2, 1}, {1, 2}, {2, 2}, {3, 2}}));  // (3, 1) is cleared already
}

// --- the colour picker ----------------------------------------------------------------

TEST(Picked, TakesThePanelsColoursAndTheBrushesOnly) {
  struct Case {
    Cell cell;
    Picked taken;
  };
  // Colour and glyph are judged separately, so either may be missing: 3, 178 gives only a brush
  // and 12, 'A' only a colour. The whole word counts, not its low bits. 0x10C and 0x1DB end in the
  // bytes 12 and 219 but are refused, and so is 28, whose low four bits are 12.
  for (const Case& c : {Case{{12, 219}, {12, 219}}, Case{{0, 176}, {0, 176}}, Case{{15, 177}, {15, 177}},
                        Case{{3, 178}, {std::nullopt, 178}}, Case{{12, 'A'}, {12, std::nullopt}},
                        Case{{0x10C, 0x1DB}, {std::nullopt, std::nullopt}}, Case{{28, 219}, {std::nullopt, 219}}}) {
    OnPicture on(picture_of({}));
    on.session.cursor = {7, 8};
    on.picture.at(7, 8) = c.cell;
    EXPECT_EQ(picked(on.session), c.taken) << c.cell.colour << "," << c.cell.glyph;
  }
}

// --- what the tools show over the picture ------------------------------------------------

TEST(OverlayOf, ShowsTheShapeTheBlockAndThePasteWithoutThePicture) {
  OnPicture on(picture_of({"#0.", "b+."}));
  const Picture before = on.picture;
  on.session.anchor = {1, 1};
  on.session.cursor = {3, 1};
  EXPECT_TRUE(overlay_of(on.session).empty());  // painting shows nothing over the picture

  // The anchor and cursor set above stay in force as the tool changes. An overlay entry is a
  // place, a glyph and a text colour, so the pen shows as 178 in colour 14.
  on.session.tool = Tool::LINE;
  EXPECT_EQ(overlay_of(on.session),
            (Overlay{{{1, 1}, 178, 14}, {{2, 1}, 178, 14}, {{3, 1}, 178, 14}}));
  // The block: its cells on a light grey ground, black ones grey.
  on.session.tool = Tool::BLOCK;
  // The block is now the four cells from (1, 1) to (2, 2). The ground 0x70 is joined with the
  // cell's colour: red 12 gives 0x7C and blue 1 gives 0x71. The black shade at (2, 1) becomes a
  // space, so only the grey ground is seen.
  on.session.cursor = {2, 2};
  EXPECT_EQ(overlay_of(on.session),
            (Overlay{{{1, 1}, 219, 0x7C}, {{2, 1}, ' ', 0x70}, {{1, 2}, 219, 0x71}, {{2, 2}, 176, 0x7C}}));
  // The paste at the cursor, its colours' low bytes as the text colour takes
  // them (above 15: blinking).
  on.session.tool = Tool::PASTE;
  // The glyph 0x1B1 is cut to its low byte 0xB1. The colour 0x1C is above 15, so its low four
  // bits, 0x0C, get the blink bit 0x80 and make 0x8C, while 3 stays as it is.
  on.session.clipboard = {2, 1, {Cell{0x1C, 0x1B1}, Cell{3, 7}}};
  on.session.cursor = {52, 5};
  EXPECT_EQ(overlay_of(on.session), (Overlay{{{52, 5}, 0xB1, 0x8C}, {{53, 5}, 7, 3}}));
  // At the last column only the first of the two clipboard cells still fits, so the overlay is cut
  // just as the paste is.
  on.session.cursor = {53, 5};
  EXPECT_EQ(overlay_of(on.session), (Overlay{{{53, 5}, 0xB1, 0x8C}}));
  EXPECT_TRUE(on.picture == before);
}

}  // namespace
