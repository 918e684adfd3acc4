#include "piece_edits.h"

#include <algorithm>

#include "art_file.h"

namespace {

bool inside(const ArtPiece& piece, ArtPlace place) {
  return place.column >= 0 && place.row >= 0 && place.column < piece.columns && place.row < piece.rows;
}

// The cell written at `place` of the piece the edit's size makes: left out
// where the old piece holds it already there, or where the place is new
// and the cell blank, as the new size makes it.
void write(Edit& edit, const ArtPiece& piece, ArtPlace place, const ArtCell& cell) {
  if (inside(piece, place) ? piece.at(place.column, place.row) == cell : cell == BLANK_ART_CELL) return;
  edit.cells.push_back({place, cell});
}

// The place `offset` further along the axis.
ArtPlace along(ArtPlace place, Axis axis, int offset) {
  return axis == Axis::ROW ? ArtPlace{place.column, place.row + offset} : ArtPlace{place.column + offset, place.row};
}

int length(const ArtPiece& piece, Axis axis) { return axis == Axis::ROW ? piece.rows : piece.columns; }

// The piece `change` rows (columns) bigger, every cell from line `at` on
// taking the cell `change` lines before it in the old piece, a blank where
// that is before `at`.
Edit shifted(const ArtPiece& piece, Axis axis, int at, int change) {
  Edit edit;
  edit.size = axis == Axis::ROW ? ArtSize{piece.columns, piece.rows + change}
                                : ArtSize{piece.columns + change, piece.rows};
  const ArtSize size = *edit.size;
  for (int row = axis == Axis::ROW ? at : 0; row < size.rows; ++row)
    for (int column = axis == Axis::COLUMN ? at : 0; column < size.columns; ++column) {
      const ArtPlace place{column, row}, source = along(place, axis, -change);
      const bool from_old = inside(piece, source) && (axis == Axis::ROW ? source.row : source.column) >= at;
      write(edit, piece, place, from_old ? piece.at(source.column, source.row) : BLANK_ART_CELL);
    }
  return edit;
}

}  // namespace

int widest_columns(const ArtPiece& piece) { return std::max(ART_MOST_COLUMNS, piece.columns); }

bool piece_size_allowed(const ArtPiece& piece, ArtSize size) {
  return size.columns >= 1 && size.rows >= 1 && size.columns <= widest_columns(piece) &&
         size.rows <= ART_MAX_ROWS && static_cast<long>(size.columns) * size.rows <= ART_MAX_CELLS;
}

Edit line_inserted(const ArtPiece& piece, Axis axis, int at) {
  const ArtSize bigger = axis == Axis::ROW ? ArtSize{piece.columns, piece.rows + 1}
                                           : ArtSize{piece.columns + 1, piece.rows};
  if (at < 0 || at >= length(piece, axis) || !piece_size_allowed(piece, bigger)) return {};
  return shifted(piece, axis, at, 1);
}

Edit line_deleted(const ArtPiece& piece, Axis axis, int at) {
  if (at < 0 || at >= length(piece, axis) || length(piece, axis) <= 1) return {};
  return shifted(piece, axis, at, -1);
}

Edit colour_replaced(const ArtPiece& piece, const std::vector<ArtPlace>& places, int from, int to, bool background) {
  Edit edit;
  for (ArtPlace place : places) {
    if (!inside(piece, place)) continue;
    ArtCell cell = piece.at(place.column, place.row);
    std::uint8_t& colour = background ? cell.background : cell.foreground;
    if (colour != from) continue;
    colour = static_cast<std::uint8_t>(to);
    edit.cells.push_back({place, cell});
  }
  return changing_only(piece, std::move(edit));
}

bool same_colours(const ArtCell& a, const ArtCell& b) {
  const int solid = solid_colour(a);
  if (solid >= 0 || solid_colour(b) >= 0) return solid == solid_colour(b);
  return a.foreground == b.foreground && a.background == b.background;
}
