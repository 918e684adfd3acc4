// Changes to the picture as the tools work them out and apply makes them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "picture.h"

// A cell of the picture: column 1-53, row 1-22, or beyond them for a place
// off the canvas.
struct Place {
  int column = 0, row = 0;
  bool operator==(const Place&) const = default;
};

// A cell of the picture and the words it is to hold.
struct ChangedCell {
  Place place;
  Cell cell;
  bool operator==(const ChangedCell&) const = default;
};

using Changes = std::vector<ChangedCell>;

// The cells from one corner to the opposite one, both included.
struct Area {
  int left, top, right, bottom;
  static Area between(Place a, Place b) {
    return {std::min(a.column, b.column), std::min(a.row, b.row), std::max(a.column, b.column),
            std::max(a.row, b.row)};
  }
  int columns() const { return right - left + 1; }
  int rows() const { return bottom - top + 1; }
  bool operator==(const Area&) const = default;
};

// A canvas cell the screen shows over the picture without the picture
// holding it: a shape before it is drawn, a marked block, a floating paste.
struct OverlaidCell {
  Place place;
  std::uint8_t code;  // shown as its glyph, control codes too
  std::uint8_t attr;  // foreground, background and blink, as on screen
  bool operator==(const OverlaidCell&) const = default;
};

using Overlay = std::vector<OverlaidCell>;
