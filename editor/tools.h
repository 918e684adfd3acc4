// What the drawing tools change, worked out from the session alone: each
// gives the cells to change and their new words, for apply to make. Nothing
// here reads or writes the screen.
#pragma once
#include <cstdint>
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
