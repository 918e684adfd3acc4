// Cells as UTF-8 text with colour escapes, so that `cat` shows them in a
// terminal as the console showed them.
#pragma once
#include <cstdint>
#include <vector>

#include "palette.h"
#include "text_cell.h"

// One line of text for each row of cells.
std::vector<std::uint8_t> render_text(const CellGrid& cells, ColourDepth depth);
