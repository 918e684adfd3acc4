#include "tools.h"

#include <cstdlib>

namespace {

bool in_picture(Place place) { return on_canvas(canvas_x(place.column), canvas_y(place.row)); }

}  // namespace

Changes painted_cells(const DrawingSession& session, std::uint16_t colour) {
  return {{session.cursor, {colour, static_cast<std::uint16_t>(session.current_brush)}}};
}

Changes clear_cells(const DrawingSession& session) {
  const Cell cleared{CLEAR_COLOUR, CLEAR_GLYPH};
  Changes changes;
  for (int row = 1; row <= PICTURE_ROWS; ++row)
    for (int column = 1; column <= PICTURE_COLUMNS; ++column)
      if (!(session.picture.at(column, row) == cleared)) changes.push_back({{column, row}, cleared});
  return changes;
}

std::uint16_t stroke_colour(const DrawingSession& session) {
  return session.stroke.erasing ? 0 : static_cast<std::uint16_t>(session.current_colour);
}

Changes stroke_cells(const DrawingSession& session, Place to) {
  const Cell painted{stroke_colour(session), static_cast<std::uint16_t>(session.current_brush)};
  Changes changes;
  for (Place place : line_after(session.stroke.last, to))
    if (in_picture(place)) changes.push_back({place, painted});
  return changes;
}

std::vector<Place> line_after(Place from, Place to) {
  int dx = std::abs(to.column - from.column), dy = -std::abs(to.row - from.row);
  int step_x = from.column < to.column ? 1 : -1, step_y = from.row < to.row ? 1 : -1;
  int error = dx + dy;
  std::vector<Place> line;
  for (Place at = from; at != to;) {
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
