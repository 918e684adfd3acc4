/*
 * Works out the cell a stroke leaves from the cell already there and the pen. Shading reads the
 * cell as a level from 0 to 4, moves it one step and builds a new cell from the result. The other
 * brushes put in a whole new cell or change parts of a copy.
 */
#include "brushes.h"

#include <algorithm>
#include <array>

#include "art_edit.h"

namespace {

constexpr std::uint16_t FULL_BLOCK = 219;
// The shades from none to full: the blank, ░, ▒, ▓, █.
constexpr std::array<std::uint16_t, 4> SHADES = {176, 177, 178, FULL_BLOCK};
constexpr int FULLEST = static_cast<int>(SHADES.size());

ArtCell ground_of(std::uint8_t colour) { return {FULL_BLOCK, colour, colour}; }

// How much of the shades a cell shows over the pen's background: 0 for a
// cell that shows that ground alone or holds no shade.
int shade_level(const ArtCell& cell, const ArtCell& pen) {
  // Comes before the search because the blank from ground_of is itself a full block, which would
  // otherwise count as level 4.
  if (solid_colour(cell) == pen.background) return 0;
  const auto at = std::find(SHADES.begin(), SHADES.end(), cell.code);
  return at == SHADES.end() ? 0 : static_cast<int>(at - SHADES.begin()) + 1;
}

ArtCell shade_cell(int level, const ArtCell& pen) {
  if (level == 0) return ground_of(pen.background);
  ArtCell cell = pen;
  // Level 0 has no entry in the table, so the index is the level less one: level 2 gives 177.
  cell.code = SHADES[static_cast<std::size_t>(level - 1)];
  return cell;
}

ArtCell shaded(const ArtCell& cell, const ArtCell& pen, bool back) {
  const int level = shade_level(cell, pen);
  // A stroke back on 177, level 2, gives 176, and a stroke forward gives 178. Level 0 returns here
  // before the subtraction can make it -1.
  if (back) return level == 0 ? cell : shade_cell(level - 1, pen);
  return shade_cell(std::min(level + 1, FULLEST), pen);
}

ArtCell recoloured(const ArtCell& cell, const ArtCell& pen) {
  if (cell.code == FULL_BLOCK && cell.foreground == cell.background) return ground_of(pen.background);
  ArtCell result = cell;
  result.foreground = pen.foreground;
  result.background = pen.background;
  result.blink = pen.blink;
  return result;
}

ArtCell recharactered(const ArtCell& cell, const ArtCell& pen) {
  ArtCell result = cell;
  result.code = pen.code;
  if (cell.foreground == cell.background) result.foreground = pen.foreground;
  return result;
}

}  // namespace

ArtCell brushed(const ArtCell& cell, const ArtCell& pen, BrushKind kind, bool back) {
  if (kind == BrushKind::SHADE) return shaded(cell, pen, back);
  if (back) return BLANK_ART_CELL;
  switch (kind) {
    case BrushKind::COLOURS: return recoloured(cell, pen);
    case BrushKind::CHARACTER: return recharactered(cell, pen);
    // PEN comes here; SHADE has already returned above.
    default: return pen;
  }
}
