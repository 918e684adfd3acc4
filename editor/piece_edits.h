// Edits of a whole piece, each one step of the history: a row or a column
// put in or taken out, the piece's size, one colour for another. Pure: each
// works out the Edit from the piece as it stands.
#pragma once
#include <vector>

#include "art.h"
#include "art_edit.h"

enum class Axis { ROW, COLUMN };

// The most columns the piece may take: as many as the editor makes a new
// piece, or the piece's own where a file made it wider.
int widest_columns(const ArtPiece& piece);
// Whether the piece may take that size: one cell at least, no more columns
// than widest_columns, as many rows and cells as the readers read.
bool piece_size_allowed(const ArtPiece& piece, ArtSize size);

// A blank row (or column) put in at `at`, the rest moving down (right) and
// the piece a row (column) bigger; empty where the piece may not grow or
// `at` is outside it.
Edit line_inserted(const ArtPiece& piece, Axis axis, int at);
// The row (or column) at `at` taken out, the rest moving up (left) and the
// piece a row (column) smaller; empty for the piece's last row (column) or
// where `at` is outside it.
Edit line_deleted(const ArtPiece& piece, Axis axis, int at);

// The cells at `places` whose foreground (or background) is `from` take
// `to` there instead, their characters and other colour kept.
Edit colour_replaced(const ArtPiece& piece, const std::vector<ArtPlace>& places, int from, int to, bool background);

// Two cells are of one colour: both show the same colour alone (a blank, a
// full block), or both have the same foreground and background.
bool same_colours(const ArtCell& a, const ArtCell& b);
