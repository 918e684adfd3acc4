// The VGA text mode's 8 x 16 fonts of code pages 852 and 437; its 16 colours
// are palette.h's vga_rgb.
#pragma once
#include <array>
#include <cstdint>

#include "code_pages.h"

constexpr int GLYPH_WIDTH = 8;
constexpr int GLYPH_HEIGHT = 16;

// One glyph: 16 rows from the top, bit 7 of each the leftmost pixel.
using GlyphRows = std::array<std::uint8_t, GLYPH_HEIGHT>;
using VgaFont = std::array<GlyphRows, 256>;

// The glyph of every code page 852 code, as cp852.h names them.
const VgaFont& vga_font();
// The glyph of every code page 437 code, as the VGA's own ROM draws it.
const VgaFont& vga_font_437();
// The font of a code page.
inline const VgaFont& vga_font_of(CodePage code_page) {
  return code_page == CodePage::CP437 ? vga_font_437() : vga_font();
}
