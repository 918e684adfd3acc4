#include "text.h"

#include "painter.h"

std::vector<std::uint8_t> render_text(const Screen& screen, const Window& area, ColourDepth depth) {
  static const GlyphTable glyphs = utf8_glyph_table();
  std::string text = paint_text_lines(screen, area.left, area.top, area.right, area.bottom, depth, glyphs);
  return {text.begin(), text.end()};
}
