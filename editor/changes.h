// Changes to the picture as the tools work them out and apply makes them.
#pragma once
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
