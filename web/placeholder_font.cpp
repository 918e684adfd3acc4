/*
 * Fills rows 2 to 13 of each glyph with its code's own bits, leaving glyph 0 blank.
 */
#include "vga_font.h"

const std::array<GlyphRows, 256>& vga_font() {
  static const std::array<GlyphRows, 256> font = [] {
    std::array<GlyphRows, 256> glyphs{};
    for (int code = 1; code < 256; ++code)
      for (int row = 2; row < 14; ++row) glyphs[code][row] = static_cast<std::uint8_t>(code);
    return glyphs;
  }();
  return font;
}
