// Finding the code page 852 glyph that looks most like another glyph.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>

#include "vga_font.h"

// The code among candidates whose glyph in font looks most like rows: the
// glyphs are compared blurred over each pixel's neighbours, so that a stroke
// one pixel off counts as near (the lowest code of equals); a blank glyph only
// to a blank, a glyph with any pixel only to another.
std::uint8_t nearest_glyph(const GlyphRows& rows, const std::array<GlyphRows, 256>& font,
                           const std::bitset<256>& candidates = std::bitset<256>().set());
