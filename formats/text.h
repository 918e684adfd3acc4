// Cells as UTF-8 text with colour escapes, so that `cat` shows them in a
// terminal as the console showed them.
#pragma once
#include <cstdint>
#include <vector>

#include "palette.h"
#include "screen.h"

// The cells of the area of the screen, one line of text for each row.
std::vector<std::uint8_t> render_text(const Screen& screen, const Window& area, ColourDepth depth);
