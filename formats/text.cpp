#include "text.h"

#include "glyph_table.h"

std::vector<std::uint8_t> render_text(const CellGrid& cells, ColourDepth depth) {
  static const GlyphTable glyphs = utf8_glyph_table();
  std::string text = colour_text_lines(cells, depth, glyphs);
  return {text.begin(), text.end()};
}
