/*
 * Treats a cell as two stacked pixels: painting one half decodes the cell into two colours,
 * replaces one and picks the glyph and colours that show both as nearly as the background range
 * allows.
 */
#include "half_blocks.h"

namespace {

bool background_can_be(int colour, bool ice_colours) { return ice_colours || colour < 8; }

ArtCell block(std::uint16_t code, int foreground, int background) {
  return {code, static_cast<std::uint8_t>(foreground), static_cast<std::uint8_t>(background), false};
}

}  // namespace

HalfColours half_colours(const ArtCell& cell) {
  switch (cell.code) {
    case UPPER_HALF_BLOCK: return {cell.foreground, cell.background};
    case LOWER_HALF_BLOCK: return {cell.background, cell.foreground};
    case FULL_BLOCK: return {cell.foreground, cell.foreground};
    default: return {cell.background, cell.background};
  }
}

ArtCell with_half_painted(const ArtCell& cell, bool upper, int colour, bool ice_colours) {
  HalfColours halves = half_colours(cell);
  (upper ? halves.upper : halves.lower) = colour;
  // A full block keeps the background it stood on, where that can stay.
  const int ground = background_can_be(cell.background, ice_colours) ? cell.background : 0;
  if (halves.upper == halves.lower) return block(FULL_BLOCK, colour, ground);
  // The half just painted as the foreground first: its colour always fits.
  const int other = upper ? halves.lower : halves.upper;
  const std::uint16_t painted_half = upper ? UPPER_HALF_BLOCK : LOWER_HALF_BLOCK;
  const std::uint16_t other_half = upper ? LOWER_HALF_BLOCK : UPPER_HALF_BLOCK;
  if (background_can_be(other, ice_colours)) return block(painted_half, colour, other);
  // Reached when the kept half is bright and iCE colours are off: painting 4 above a 12 gives the
  // lower half block in 12 on background 4.
  if (background_can_be(colour, ice_colours)) return block(other_half, other, colour);
  // Both colours are 8 or more here, so the subtraction stays within 0-7: painting 12 above a 9
  // gives 12 over 1.
  return block(painted_half, colour, other - 8);
}
