// A text-mode cell as video memory holds it: a character code and an
// attribute byte; and rectangles of such cells.
#pragma once
#include <cstdint>
#include <vector>

#include "code_pages.h"

// Attribute byte as on VGA: bits 0-3 foreground, 4-6 background, 7 blink;
// with iCE colours bits 4-7 are the background, bright where bit 7 is set.
constexpr std::uint8_t ATTR_BLINK = 0x80;
constexpr std::uint8_t DEFAULT_ATTR = 0x07;

inline int attr_foreground(std::uint8_t attr) { return attr & 0x0F; }
inline int attr_background(std::uint8_t attr, bool ice_colours = false) {
  return ice_colours ? attr >> 4 : (attr >> 4) & 0x07;
}
inline bool attr_blink(std::uint8_t attr, bool ice_colours = false) {
  return !ice_colours && (attr & ATTR_BLINK) != 0;
}

// How the VGA shows the cells: the code page of the font it has loaded, and
// whether bit 7 of an attribute is a bright background (iCE colours) instead
// of blink.
struct ScreenMode {
  CodePage code_page = CodePage::CP852;
  bool ice_colours = false;
  bool operator==(const ScreenMode&) const = default;
};

struct ScreenCell {
  std::uint8_t code = ' ';
  std::uint8_t attr = DEFAULT_ATTR;
  bool operator==(const ScreenCell&) const = default;
};

// A rectangle of text-mode cells, row by row from the top left.
struct CellGrid {
  int columns = 0;
  int rows = 0;
  std::vector<ScreenCell> cells;
  // Bit 7 of an attribute is a bright background, not blink (iCE colours).
  bool ice_colours = false;
  // Column and row from 0.
  const ScreenCell& at(int column, int row) const { return cells[row * columns + column]; }
};
