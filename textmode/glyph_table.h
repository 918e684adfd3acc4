// What a terminal is sent for each code, and cells as lines of coloured text.
#pragma once
#include <array>
#include <string>

#include "code_pages.h"
#include "palette.h"
#include "text_cell.h"

// The bytes each console code is shown as.
using GlyphTable = std::array<std::string, 256>;
// Every code of the code page as its glyph in UTF-8: no byte of a screen
// reaches a terminal raw.
GlyphTable utf8_glyph_table(CodePage code_page = CodePage::CP852);

// The glyph table of each code page.
struct CodePageGlyphs {
  GlyphTable cp852, cp437;
  const GlyphTable& of(CodePage code_page) const { return code_page == CodePage::CP437 ? cp437 : cp852; }
};

// The cells as lines of text that need no terminfo: ANSI SGR colours at the
// depth (bit 7 a bright background with the cells' iCE colours), each line
// ending with a reset and line_end.
std::string colour_text_lines(const CellGrid& cells, ColourDepth depth, const GlyphTable& glyphs,
                              const std::string& line_end = "\n");
