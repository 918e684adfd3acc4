// Finding the code page 852 glyph that looks most like another glyph.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "vga_font.h"

// A font's glyphs made ready once for many look-ups: a font read from a file
// asks for the nearest glyph of each of its own 256 or 512.
class GlyphMatcher {
 public:
  explicit GlyphMatcher(const std::array<GlyphRows, 256>& font);

  // The code among candidates whose glyph in the font looks most like rows:
  // the glyphs are compared blurred over each pixel's neighbours, so that a
  // stroke one pixel off counts as near (the lowest code of equals); a blank
  // glyph only to a blank, a glyph with any pixel only to another.
  std::uint8_t nearest(const GlyphRows& rows, const std::bitset<256>& candidates = std::bitset<256>().set()) const;

  // Each pixel as the count of lit pixels in the 3 x 3 square around it.
  using Blurred = std::array<std::array<std::uint8_t, GLYPH_WIDTH>, GLYPH_HEIGHT>;

 private:
  std::vector<Blurred> blurred_;
  std::bitset<256> lit_;
};

// One look-up in font.
std::uint8_t nearest_glyph(const GlyphRows& rows, const std::array<GlyphRows, 256>& font,
                           const std::bitset<256>& candidates = std::bitset<256>().set());
