/*
 * Works out the cells each drawing tool would change and returns them as places with new contents,
 * leaving the session as it was. Most tools gather places from an area, a line or a flood search
 * and pass them to cells_to, which drops the cells that already match. Mirroring and pasting build
 * full lists and filter them with changed_only, while painted_cells and stroke_cells do not
 * filter. The overlay uses the same shape_places, pen_cell and floating_cells, so a change to
 * these alters both the preview and the result.
 */
#include "tools.h"

#include <cstdlib>
#include <span>
#include <utility>

#include "drawing_keys.h"

namespace {

bool in_picture(Place place) { return on_canvas(canvas_x(place.column), canvas_y(place.row)); }

const Cell CLEARED{CLEAR_COLOUR, CLEAR_GLYPH};

// Every cell of an area, row by row.
std::vector<Place> area_places(const Area& area) {
  std::vector<Place> places;
  for (int row = area.top; row <= area.bottom; ++row)
    for (int column = area.left; column <= area.right; ++column) places.push_back({column, row});
  return places;
}

// Compares the exact words, not the look: a cell that looks the same but holds other words is
// still changed.
Changes cells_to(const Picture& picture, const std::vector<Place>& places, const Cell& cell) {
  Changes changes;
  for (Place place : places)
    if (!(picture.at(place.column, place.row) == cell)) changes.push_back({place, cell});
  return changes;
}

// Glyph pairs, each the mirror image of the other, in code page 852: the
// arrows and triangles of codes 16-31, brackets and slashes, the box-drawing
// corners and tees, the half blocks. Code page 852 has no left and right half
// blocks: its codes 221 and 222 are the letters Ţ and Ů.
constexpr std::pair<std::uint8_t, std::uint8_t> LEFT_RIGHT_PAIRS[] = {
    {16, 17},   {26, 27},   {'<', '>'}, {'(', ')'}, {'[', ']'}, {'{', '}'}, {'/', '\\'}, {174, 175},
    {180, 195}, {185, 204}, {187, 201}, {188, 200}, {191, 218}, {192, 217},
};
// The first match wins, so a code may stand in only one pair of each table. It may stand in both
// tables: 191 (┐) turns into 218 (┌) left to right and into 217 (┘) top to bottom.
constexpr std::pair<std::uint8_t, std::uint8_t> TOP_BOTTOM_PAIRS[] = {
    {24, 25},   {30, 31},   {'/', '\\'}, {220, 223}, {191, 217}, {218, 192},
    {194, 193}, {187, 188}, {201, 200},  {203, 202},
};

}  // namespace

Changes painted_cells(const DrawingSession& session, std::uint16_t colour) {
  return {{session.cursor, {colour, static_cast<std::uint16_t>(session.current_brush)}}};
}

Changes clear_cells(const DrawingSession& session) {
  return cells_to(session.picture, area_places({1, 1, PICTURE_COLUMNS, PICTURE_ROWS}), CLEARED);
}

std::uint16_t stroke_colour(const DrawingSession& session) {
  // Erasing paints colour 0 but keeps the brush's glyph, unlike clearing, which writes CLEARED.
  return session.stroke.erasing ? 0 : static_cast<std::uint16_t>(session.current_colour);
}

Changes stroke_cells(const DrawingSession& session, Place to) {
  const Cell painted{stroke_colour(session), static_cast<std::uint16_t>(session.current_brush)};
  Changes changes;
  // The stroke's last cell is left out, so a pointer still in the same cell gives no changes.
  // Cells off the canvas are dropped one by one, so a line that leaves it keeps its course.
  for (Place place : line_after(session.stroke.last, to))
    if (in_picture(place)) changes.push_back({place, painted});
  return changes;
}

// Bresenham's line with one error term for both axes, dy being held negative. From (1,1) to (4,2),
// dx = 3, dy = -1 and error starts at 2: the passes give (2,1), then (3,2) with both steps taken
// at once, then (4,2). Equal ends give an empty list.
std::vector<Place> line_after(Place from, Place to) {
  int dx = std::abs(to.column - from.column), dy = -std::abs(to.row - from.row);
  int step_x = from.column < to.column ? 1 : -1, step_y = from.row < to.row ? 1 : -1;
  int error = dx + dy;
  std::vector<Place> line;
  for (Place at = from; at != to;) {
    // Taken once before error changes, so that both tests judge the same position and a diagonal
    // step is possible.
    int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      at.column += step_x;
    }
    if (twice <= dx) {
      error += dx;
      at.row += step_y;
    }
    line.push_back(at);
  }
  return line;
}

Cell pen_cell(const DrawingSession& session) {
  return {static_cast<std::uint16_t>(session.current_colour), static_cast<std::uint16_t>(session.current_brush)};
}

Changes changed_only(const Picture& picture, const Changes& changes) {
  Changes changed;
  for (const ChangedCell& change : changes)
    if (!(picture.at(change.place.column, change.place.row) == change.cell)) changed.push_back(change);
  return changed;
}

bool looks_black(const Cell& cell) {
  // Only the low bytes count, and of the colour only its low four bits: colour 16, black with
  // blink, is black too.
  std::uint8_t glyph = cell.glyph & 0xFF;
  return (cell.colour & 0x0F) == 0 || glyph == 0 || glyph == ' ' || glyph == 255;
}

bool look_alike(const Cell& a, const Cell& b) {
  // Black cells match whatever their words: a red space is like a full block in colour 0. Past
  // this line both cells are visible, and blink counts, so colours 4 and 20 differ.
  if (looks_black(a) || looks_black(b)) return looks_black(a) && looks_black(b);
  return (a.colour & 0xFF) == (b.colour & 0xFF) && (a.glyph & 0xFF) == (b.glyph & 0xFF);
}

Changes flood_fill(const DrawingSession& session) {
  const Picture& picture = session.picture;
  // The start cell sets the look to match, and each neighbour is compared with it, not with the
  // cell it was reached from.
  const Cell like = picture.at(session.cursor.column, session.cursor.row);
  bool seen[PICTURE_COLUMNS + 2][PICTURE_ROWS + 2] = {};
  // A list of waiting cells takes the place of recursion, so a large region does not deepen the
  // call stack.
  std::vector<Place> region, waiting{session.cursor};
  seen[session.cursor.column][session.cursor.row] = true;
  while (!waiting.empty()) {
    Place at = waiting.back();
    waiting.pop_back();
    region.push_back(at);
    for (Place next : {Place{at.column - 1, at.row}, Place{at.column + 1, at.row}, Place{at.column, at.row - 1},
                       Place{at.column, at.row + 1}}) {
      if (!in_picture(next) || seen[next.column][next.row]) continue;
      // Marked when first met, before the look is tested, so a cell is tested once at most and
      // enters the region no more than once.
      seen[next.column][next.row] = true;
      if (look_alike(picture.at(next.column, next.row), like)) waiting.push_back(next);
    }
  }
  // Region cells that already hold the pen's exact words drop out, so filling an area again with
  // the same pen changes nothing.
  return cells_to(picture, region, pen_cell(session));
}

std::vector<Place> shape_places(Tool shape, Place anchor, Place end) {
  if (shape == Tool::LINE) {
    std::vector<Place> line = line_after(anchor, end);
    // line_after leaves its start out; with the anchor put back, a line whose ends coincide is
    // still one cell.
    line.insert(line.begin(), anchor);
    return line;
  }
  const Area area = Area::between(anchor, end);
  // A rectangle up to two cells wide or high has no inside, so its outline is the whole area. With
  // a single row or column the code below would list cells twice.
  if (shape == Tool::FILLED_RECTANGLE || area.columns() <= 2 || area.rows() <= 2) return area_places(area);
  std::vector<Place> outline;
  for (int column = area.left; column <= area.right; ++column) outline.push_back({column, area.top});
  // The corners belong to the top and bottom rows, so the sides skip them: 4 columns by 3 rows
  // give 4 + 2 + 4 = 10 cells.
  for (int row = area.top + 1; row < area.bottom; ++row) {
    outline.push_back({area.left, row});
    outline.push_back({area.right, row});
  }
  for (int column = area.left; column <= area.right; ++column) outline.push_back({column, area.bottom});
  return outline;
}

Changes line_cells(const DrawingSession& session) {
  return cells_to(session.picture, shape_places(Tool::LINE, session.anchor, session.cursor), pen_cell(session));
}

Changes rect_cells(const DrawingSession& session, bool filled) {
  Tool shape = filled ? Tool::FILLED_RECTANGLE : Tool::RECTANGLE;
  return cells_to(session.picture, shape_places(shape, session.anchor, session.cursor), pen_cell(session));
}

Changes block_fill_cells(const DrawingSession& session) {
  return cells_to(session.picture, area_places(session.block()), pen_cell(session));
}

Changes cut_cells(const DrawingSession& session) {
  return cells_to(session.picture, area_places(session.block()), CLEARED);
}

CellBlock copied_block(const DrawingSession& session) {
  const Area area = session.block();
  CellBlock block{area.columns(), area.rows(), {}};
  // Stored row by row, the order floating_cells counts on when it computes an index.
  for (Place place : area_places(area)) block.cells.push_back(session.picture.at(place.column, place.row));
  return block;
}

std::uint16_t mirrored_glyph(std::uint16_t glyph, Mirror mirror) {
  const std::uint8_t code = glyph & 0xFF;
  using Pairs = std::span<const std::pair<std::uint8_t, std::uint8_t>>;
  for (auto [one, other] : mirror == Mirror::LEFT_RIGHT ? Pairs(LEFT_RIGHT_PAIRS) : Pairs(TOP_BOTTOM_PAIRS)) {
    if (code == one) return static_cast<std::uint16_t>((glyph & 0xFF00) | other);
    if (code == other) return static_cast<std::uint16_t>((glyph & 0xFF00) | one);
  }
  return glyph;
}

Changes mirror_cells(const DrawingSession& session, Mirror mirror) {
  const Area area = session.block();
  Changes mirrored;
  for (Place place : area_places(area)) {
    // Between columns 3 and 7, column 4 takes its cell from 3 + 7 - 4 = 6. The middle column 5
    // takes its own cell, whose glyph is still mirrored. The reads come from the unchanged
    // picture, so no source cell is overwritten before it is used.
    Place from = mirror == Mirror::LEFT_RIGHT ? Place{area.left + area.right - place.column, place.row}
                                              : Place{place.column, area.top + area.bottom - place.row};
    Cell cell = session.picture.at(from.column, from.row);
    cell.glyph = mirrored_glyph(cell.glyph, mirror);
    mirrored.push_back({place, cell});
  }
  return changed_only(session.picture, mirrored);
}

Changes floating_cells(const DrawingSession& session) {
  const CellBlock& block = session.clipboard;
  Changes cells;
  for (int row = 0; row < block.rows; ++row)
    for (int column = 0; column < block.columns; ++column) {
      Place place{session.cursor.column + column, session.cursor.row + row};
      // In a block 3 columns wide, row 1 and column 2 is cell 1 * 3 + 2 = 5. The index follows the
      // clipboard's own width, so cells cut off at the canvas's edge do not shift the rest.
      if (in_picture(place)) cells.push_back({place, block.cells[row * block.columns + column]});
    }
  return cells;
}

Changes paste_cells(const DrawingSession& session) { return changed_only(session.picture, floating_cells(session)); }

Picked picked(const DrawingSession& session) {
  const Cell& cell = session.picture.at(session.cursor.column, session.cursor.row);
  Picked taken;
  // A part stays empty when the key table has no key for that word, which keeps "nothing to take"
  // apart from colour 0.
  if (key_of_colour(cell.colour)) taken.colour = static_cast<std::int16_t>(cell.colour);
  if (key_of_brush(cell.glyph)) taken.brush = static_cast<std::int16_t>(cell.glyph);
  return taken;
}
