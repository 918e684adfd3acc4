/*
 * Renders cells as UTF-8 bytes with colour escapes; both glyph tables are built on the first call
 * and kept for later ones.
 */
#include "text.h"

#include "glyph_table.h"

std::vector<std::uint8_t> render_text(const CellGrid& cells, ColourDepth depth, CodePage code_page) {
  static const GlyphTable glyphs_852 = utf8_glyph_table(CodePage::CP852);
  static const GlyphTable glyphs_437 = utf8_glyph_table(CodePage::CP437);
  std::string text = colour_text_lines(cells, depth, code_page == CodePage::CP437 ? glyphs_437 : glyphs_852);
  return {text.begin(), text.end()};
}
