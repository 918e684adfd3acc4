// Cells as UTF-8 text with colour escapes, so that `cat` shows them in a
// terminal as the console showed them.
#pragma once
#include <cstdint>
#include <vector>

#include "code_pages.h"
#include "palette.h"
#include "text_cell.h"

// One line of text for each row of cells, their codes those of the code page.
std::vector<std::uint8_t> render_text(const CellGrid& cells, ColourDepth depth,
                                      CodePage code_page = CodePage::CP852);
