/*
 * Finds the glyph of a font nearest to a given bitmap by summing the differences between blurred
 * copies of both. The constructor blurs the whole font once, and each look-up then blurs only its
 * own bitmap.
 */
#include "glyph_match.h"

#include <climits>
#include <cstdlib>

namespace {

GlyphMatcher::Blurred blurred(const GlyphRows& rows) {
  GlyphMatcher::Blurred out{};
  for (int y = 0; y < GLYPH_HEIGHT; ++y)
    for (int x = 0; x < GLYPH_WIDTH; ++x)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int ny = y + dy, nx = x + dx;
          // Bit 7 of a row is its left column. Neighbours past the edge count as dark, so a corner
          // reaches at most 4 and an inner pixel 9.
          if (ny >= 0 && ny < GLYPH_HEIGHT && nx >= 0 && nx < GLYPH_WIDTH)
            out[y][x] += rows[ny] >> (7 - nx) & 1;
        }
  return out;
}

bool lit(const GlyphRows& glyph) { return glyph != GlyphRows{}; }

}  // namespace

GlyphMatcher::GlyphMatcher(const std::array<GlyphRows, 256>& font) : blurred_(256) {
  for (int code = 0; code < 256; ++code) {
    blurred_[code] = blurred(font[code]);
    lit_[code] = lit(font[code]);
  }
}

std::uint8_t GlyphMatcher::nearest(const GlyphRows& rows, const std::bitset<256>& candidates) const {
  Blurred target = blurred(rows);
  // Code 0 is the answer when no candidate qualifies, as with an empty set.
  int best = 0, best_distance = INT_MAX;
  for (int code = 0; code < 256; ++code) {
    // A mark, however small, stays a mark.
    if (!candidates[code] || lit_[code] != lit(rows)) continue;
    int distance = 0;
    // A glyph already farther than the best is done with.
    for (int y = 0; y < GLYPH_HEIGHT && distance < best_distance; ++y)
      for (int x = 0; x < GLYPH_WIDTH; ++x) distance += std::abs(target[y][x] - blurred_[code][y][x]);
    if (distance < best_distance) {
      best = code;
      best_distance = distance;
    }
  }
  return static_cast<std::uint8_t>(best);
}

std::uint8_t nearest_glyph(const GlyphRows& rows, const std::array<GlyphRows, 256>& font,
                           const std::bitset<256>& candidates) {
  return GlyphMatcher(font).nearest(rows, candidates);
}
