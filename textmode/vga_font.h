// The VGA text mode's 8 x 16 code page 852 font; its 16 colours are
// console/palette.h's vga_rgb.
#pragma once
#include <array>
#include <cstdint>

constexpr int GLYPH_WIDTH = 8;
constexpr int GLYPH_HEIGHT = 16;

// One glyph: 16 rows from the top, bit 7 of each the leftmost pixel.
using GlyphRows = std::array<std::uint8_t, GLYPH_HEIGHT>;

// The glyph of every code page 852 code, as console/cp852.h names them.
const std::array<GlyphRows, 256>& vga_font();
