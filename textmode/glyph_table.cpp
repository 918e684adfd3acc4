/*
 * Builds the UTF-8 string for each code and uses such a table to write cells as coloured lines.
 */
#include "glyph_table.h"

#include "cp852.h"

GlyphTable utf8_glyph_table(CodePage code_page) {
  GlyphTable glyphs;
  for (int code = 0; code < 256; ++code) append_utf8(glyphs[code], code_page_glyph(code_page, code));
  return glyphs;
}

std::string colour_text_lines(const CellGrid& cells, ColourDepth depth, const GlyphTable& glyphs,
                              const std::string& line_end) {
  std::string out;
  for (int row = 0; row < cells.rows; ++row) {
    for (int column = 0; column < cells.columns; ++column) {
      const ScreenCell& cell = cells.at(column, row);
      // A colour sequence goes out only where the attribute changes; column 0 needs its own, since
      // each line ends with a reset.
      if (column == 0 || cell.attr != cells.at(column - 1, row).attr)
        out += "\033[" + sgr_for_attr(cell.attr, depth, cells.ice_colours) + "m";
      out += glyphs[cell.code];
    }
    out += "\033[0m" + line_end;
  }
  return out;
}
