#include "shapes.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Box {
  int left, top, right, bottom;
  int columns() const { return right - left + 1; }
  int rows() const { return bottom - top + 1; }
  bool holds(int column, int row) const { return column >= left && column <= right && row >= top && row <= bottom; }
};

Box box_between(ArtPlace a, ArtPlace b) {
  return {std::min(a.column, b.column), std::min(a.row, b.row), std::max(a.column, b.column),
          std::max(a.row, b.row)};
}

// Whether a cell's centre lies inside the ellipse of the box, in whole
// numbers: with the box 2a x 2b half-cells about its centre, a cell whose
// centre is dx, dy half-cells off it is inside where (dx/a)^2 + (dy/b)^2 <= 1.
// The middle row and column are always inside, so that even a thin ellipse
// touches all four sides of its box.
bool inside_ellipse(const Box& box, int column, int row) {
  if (!box.holds(column, row)) return false;
  const long a = box.columns(), b = box.rows();
  const long dx = 2L * (column - box.left) + 1 - a, dy = 2L * (row - box.top) + 1 - b;
  if (dx * dx <= 1 || dy * dy <= 1) return true;
  return dx * dx * b * b + dy * dy * a * a <= a * a * b * b;
}

}  // namespace

std::vector<ArtPlace> ellipse_places(ArtPlace corner, ArtPlace other_corner, bool filled) {
  const Box box = box_between(corner, other_corner);
  std::vector<ArtPlace> places;
  for (int row = box.top; row <= box.bottom; ++row)
    for (int column = box.left; column <= box.right; ++column) {
      if (!inside_ellipse(box, column, row)) continue;
      const bool edge = !inside_ellipse(box, column - 1, row) || !inside_ellipse(box, column + 1, row) ||
                        !inside_ellipse(box, column, row - 1) || !inside_ellipse(box, column, row + 1);
      if (filled || edge) places.push_back({column, row});
    }
  return places;
}

ArtPlace circle_corner(ArtPlace anchor, ArtPlace towards, int aspect) {
  const int across = std::abs(towards.column - anchor.column);
  // Rounded to the nearest whole cell, so that a circle 2 columns wide at
  // aspect 2 is one row tall, not none.
  const int down = (across + aspect / 2) / aspect;
  return {towards.column, anchor.row + (towards.row < anchor.row ? -down : down)};
}

std::vector<ArtPlace> brush_places(ArtPlace centre, int size, BrushShape shape) {
  size = std::clamp(size, 1, LARGEST_BRUSH);
  const ArtPlace corner{centre.column - (size - 1) / 2, centre.row - (size - 1) / 2};
  const ArtPlace other{corner.column + size - 1, corner.row + size - 1};
  if (shape == BrushShape::ROUND) return ellipse_places(corner, other, true);
  std::vector<ArtPlace> places;
  for (int row = corner.row; row <= other.row; ++row)
    for (int column = corner.column; column <= other.column; ++column) places.push_back({column, row});
  return places;
}
