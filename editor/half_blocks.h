// Half-block pixels: every cell of a piece is two pixels, its upper and its
// lower half, each one colour. A cell is written as the scene's editors
// write it: both halves alike as a full block, else ▀ in the upper colour
// over the lower as the background, or ▄ the other way round, whichever the
// piece's colours allow.
#pragma once
#include <cstdint>

#include "art.h"

constexpr std::uint16_t UPPER_HALF_BLOCK = 223;  // ▀
constexpr std::uint16_t LOWER_HALF_BLOCK = 220;  // ▄
constexpr std::uint16_t FULL_BLOCK = 219;        // █

struct HalfColours {
  int upper = 0, lower = 0;
  bool operator==(const HalfColours&) const = default;
};

// The colours the two halves of a cell show: a half block's halves, a full
// block's colour in both, and the background in both for any other glyph.
HalfColours half_colours(const ArtCell& cell);

// The cell with one half painted in a colour, the other half kept. Where no
// cell can show both (without iCE colours the background has only the dark
// eight, so two bright colours don't fit), the colour just painted wins and
// the other half takes its dark twin.
ArtCell with_half_painted(const ArtCell& cell, bool upper, int colour, bool ice_colours);
