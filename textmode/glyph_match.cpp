#include "glyph_match.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace {

// Each pixel of a row with its left and right neighbours' count, a nibble a
// pixel, the leftmost in the top nibble: three rows of these added are the
// counts of the 3 x 3 squares, none above 9, so no nibble carries.
constexpr std::array<std::uint32_t, 256> ROW_COUNTS = [] {
  std::array<std::uint32_t, 256> counts{};
  for (int row = 0; row < 256; ++row)
    for (int x = 0; x < GLYPH_WIDTH; ++x) {
      int count = 0;
      for (int nx = x - 1; nx <= x + 1; ++nx)
        if (nx >= 0 && nx < GLYPH_WIDTH) count += row >> (7 - nx) & 1;
      counts[row] |= static_cast<std::uint32_t>(count) << (4 * (7 - x));
    }
  return counts;
}();

GlyphMatcher::Blurred blurred(const GlyphRows& rows) {
  GlyphMatcher::Blurred out;
  for (int y = 0; y < GLYPH_HEIGHT; ++y) {
    std::uint32_t counts = ROW_COUNTS[rows[y]];
    if (y > 0) counts += ROW_COUNTS[rows[y - 1]];
    if (y + 1 < GLYPH_HEIGHT) counts += ROW_COUNTS[rows[y + 1]];
    for (int x = 0; x < GLYPH_WIDTH; ++x) {
      const int count = counts >> (4 * (7 - x)) & 0xF, pixel = y * GLYPH_WIDTH + x;
      out.sum += count;
      out.row_sums[y] += count;
      out.column_sums[x] += count;
      for (int k = 0; k < count; ++k) {
        out.masks[2 * k + pixel / 64] |= std::uint64_t{1} << (pixel % 64);
        ++out.mask_pixels[k];
      }
    }
  }
  return out;
}

// The sums of the differences of two arrays, written out without a loop:
// they run for every candidate.
template <class Numbers, std::size_t... K>
int sum_of_differences(const Numbers& a, const Numbers& b, std::index_sequence<K...>) {
  return (std::abs(static_cast<int>(a[K]) - static_cast<int>(b[K])) + ...);
}

template <class Numbers>
int sum_of_differences(const Numbers& a, const Numbers& b) {
  return sum_of_differences(a, b, std::make_index_sequence<std::tuple_size_v<Numbers>>());
}

// Two glyphs differ at least as much as the counts of any grouping of their
// pixels do: the masks' pixels, the rows', the columns'.
int least_distance(const GlyphMatcher::Blurred& a, const GlyphMatcher::Blurred& b) {
  return std::max({sum_of_differences(a.mask_pixels, b.mask_pixels), sum_of_differences(a.row_sums, b.row_sums),
                   sum_of_differences(a.column_sums, b.column_sums)});
}

template <std::size_t... I>
int distance(const GlyphMatcher::Blurred& a, const GlyphMatcher::Blurred& b, std::index_sequence<I...>) {
  return (std::popcount(a.masks[I] ^ b.masks[I]) + ...);
}

int distance(const GlyphMatcher::Blurred& a, const GlyphMatcher::Blurred& b) {
  return distance(a, b, std::make_index_sequence<std::tuple_size_v<decltype(a.masks)>>());
}

bool lit(const GlyphRows& glyph) { return glyph != GlyphRows{}; }

}  // namespace

GlyphMatcher::GlyphMatcher(const std::array<GlyphRows, 256>& font) : blurred_(256) {
  for (int code = 0; code < 256; ++code) {
    blurred_[code] = blurred(font[code]);
    lit_[code] = lit(font[code]);
  }
  std::iota(by_sum_.begin(), by_sum_.end(), 0);
  std::stable_sort(by_sum_.begin(), by_sum_.end(),
                   [&](std::uint8_t a, std::uint8_t b) { return blurred_[a].sum < blurred_[b].sum; });
}

std::uint8_t GlyphMatcher::nearest(const GlyphRows& rows, const std::bitset<256>& candidates) const {
  const Blurred target = blurred(rows);
  const bool target_lit = lit(rows);
  int best = 0, best_distance = INT_MAX;
  auto consider = [&](int code) {
    // A mark, however small, stays a mark.
    if (!candidates[code] || lit_[code] != target_lit || least_distance(target, blurred_[code]) > best_distance) return;
    const int d = distance(target, blurred_[code]);
    if (d < best_distance || (d == best_distance && code < best)) {
      best = code;
      best_distance = d;
    }
  };
  // Out from the target's sum both ways, each way until its sums alone are
  // farther than the best (an equal one may still be a lower code).
  const auto first_above = std::partition_point(by_sum_.begin(), by_sum_.end(),
                                                [&](std::uint8_t code) { return blurred_[code].sum <= target.sum; });
  auto down = first_above, up = first_above;
  for (;;) {
    const int below = down == by_sum_.begin() ? INT_MAX : target.sum - blurred_[*(down - 1)].sum;
    const int above = up == by_sum_.end() ? INT_MAX : blurred_[*up].sum - target.sum;
    const int nearer = std::min(below, above);
    if (nearer == INT_MAX || nearer > best_distance) break;
    if (below <= above)
      consider(*--down);
    else
      consider(*up++);
  }
  return static_cast<std::uint8_t>(best);
}

std::uint8_t nearest_glyph(const GlyphRows& rows, const std::array<GlyphRows, 256>& font,
                           const std::bitset<256>& candidates) {
  return GlyphMatcher(font).nearest(rows, candidates);
}
