// The places the shape tools and the brushes cover, worked out from their
// corners alone: nothing here knows the piece or the screen.
#pragma once
#include <vector>

#include "art_edit.h"

// The cells of the ellipse that fits the box from one corner to the other
// (both included): a cell belongs to it when its centre lies inside. The
// outline is the cells of it with a side-by-side neighbour outside, so it
// has no gaps; row by row from the top, left to right.
std::vector<ArtPlace> ellipse_places(ArtPlace corner, ArtPlace other_corner, bool filled);

// The box of a circle anchored at `anchor` and stretched towards `towards`:
// as wide as the stretch across, and as tall as looks round where a cell is
// `aspect` times as tall as it is wide (2 for text cells, 1 for half-block
// pixels), on the side of the anchor the stretch goes.
ArtPlace circle_corner(ArtPlace anchor, ArtPlace towards, int aspect);

enum class BrushShape { SQUARE, ROUND };
constexpr int LARGEST_BRUSH = 9;

// The cells a brush of that size (1-9) covers around `centre`: a square of
// size x size, or the disc that fits it.
std::vector<ArtPlace> brush_places(ArtPlace centre, int size, BrushShape shape);
