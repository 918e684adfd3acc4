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

  // Each pixel as the count of lit pixels in the 3 x 3 square around it (0
  // to 9), told by nine masks of the glyph's 128 pixels, each in two words:
  // mask k holds the pixels whose count is more than k. The sum of the
  // counts' differences of two glyphs is then the bits their masks differ in.
  struct Blurred {
    std::array<std::uint64_t, 18> masks{};
    // The pixels of each mask, and the counts of each row and each column:
    // two glyphs differ at least by the differences of these, which are
    // quicker to add up than the masks.
    std::array<int, 9> mask_pixels{};
    std::array<int, GLYPH_HEIGHT> row_sums{};
    std::array<int, GLYPH_WIDTH> column_sums{};
    int sum = 0;  // of all the counts
  };

 private:
  std::vector<Blurred> blurred_;
  std::bitset<256> lit_;
  // The codes by the sums of their counts, least first: two glyphs differ at
  // least by the difference of their sums, so a look-up goes out from the
  // sum of the glyph it looks for and stops where that alone is too far.
  std::array<std::uint8_t, 256> by_sum_;
};

// One look-up in font.
std::uint8_t nearest_glyph(const GlyphRows& rows, const std::array<GlyphRows, 256>& font,
                           const std::bitset<256>& candidates = std::bitset<256>().set());
