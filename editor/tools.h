// What the drawing tools change, worked out from the session alone: each
// gives the cells to change and their new words, for apply to make; a tool
// leaves out the cells that already hold what it would write. Nothing here
// reads or writes the screen.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "changes.h"
#include "drawing_session.h"

// The cell under the cursor in that colour and the brush.
Changes painted_cells(const DrawingSession& session, std::uint16_t colour);
// Every cell not cleared yet, cleared.
Changes clear_cells(const DrawingSession& session);
// The colour the mouse stroke paints in.
std::uint16_t stroke_colour(const DrawingSession& session);
// The canvas cells of the straight line from the stroke's last cell to `to`,
// in the brush and the stroke's colour.
Changes stroke_cells(const DrawingSession& session, Place to);

// Every cell of the straight line from `from` to `to`, each next to the one
// before, `from` itself left out.
std::vector<Place> line_after(Place from, Place to);

// What the tools write: the brush in the current colour.
Cell pen_cell(const DrawingSession& session);
// Those of the changes that would change the picture.
Changes changed_only(const Picture& picture, const Changes& changes);

// A black colour, or a blank glyph, shows nothing whatever the other word
// says.
bool looks_black(const Cell& cell);
// Two cells look alike on screen: the same glyph in the same colour, or both
// black.
bool look_alike(const Cell& a, const Cell& b);
// The connected region of cells that look like the one under the cursor,
// four neighbours at a time and never round the canvas's edges, in the pen.
Changes flood_fill(const DrawingSession& session);

// The cells of a line or a rectangle from the anchor to the other end, each
// once.
std::vector<Place> shape_places(Tool shape, Place anchor, Place end);
// The line or the rectangle from the anchor to the cursor, in the pen.
Changes line_cells(const DrawingSession& session);
Changes rect_cells(const DrawingSession& session, bool filled);

// The block: every cell of it in the pen, or cleared; copied into a
// CellBlock; mirrored with its glyphs.
Changes block_fill_cells(const DrawingSession& session);
Changes cut_cells(const DrawingSession& session);
CellBlock copied_block(const DrawingSession& session);
enum class Mirror { LEFT_RIGHT, TOP_BOTTOM };
Changes mirror_cells(const DrawingSession& session, Mirror mirror);
// The glyph that shows the mirror image of one (◄ for ►, ┌ for ┐, ...), or
// the glyph itself; the high byte stays.
std::uint16_t mirrored_glyph(std::uint16_t glyph, Mirror mirror);

// The clipboard with its top left corner at the cursor, as far as the canvas
// reaches; paste_cells, those of them that change the picture.
Changes floating_cells(const DrawingSession& session);
Changes paste_cells(const DrawingSession& session);

// What the colour picker takes from the cell under the cursor: its colour
// where the panel offers it, its glyph where it is one of the brushes.
struct Picked {
  std::optional<std::int16_t> colour, brush;
  bool operator==(const Picked&) const = default;
};
Picked picked(const DrawingSession& session);
