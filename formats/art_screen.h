// What the art formats have in common: a text screen of code and attribute
// cells (foreground in bits 0-3, background in 4-6, blink in 7), read into a
// picture or written from one.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "formats.h"
#include "sauce.h"

struct TextCell {
  std::uint8_t code = 0;
  std::uint8_t attr = 0;
};

// A cell as it shows: a code page 852 code in colours 0-15.
struct ShownCell {
  std::uint8_t code = 0;
  int foreground = 0;
  int background = 0;
  bool blink = false;
};

// The colours of an attribute: with iCE colours bit 7 is a bright background.
ShownCell shown_cell(std::uint8_t code, std::uint8_t attr, bool ice_colours);

// Whether the bytes begin with XBin's id.
bool has_xbin_id(std::span<const std::uint8_t> bytes);

using CodeMap = std::array<std::uint8_t, 256>;

CodeMap identity_codes();
// How the codes of a file are meant by the font its SAUCE record names:
// code page 852 as is, code page 437 (and no font named) through the nearest
// code page 852 glyph; another font is read as code page 437 with a warning.
CodeMap codes_for_font(std::string_view font, Diagnostics& diagnostics);

// Cells put anywhere at or right of and below the top left (0, 0); the
// picture holds the top left 53 x 22 of them, a cell never put is the
// editor's blank.
class ArtScreen {
 public:
  void put(long column, long row, const ShownCell& cell);
  // count cells alike from (column, row) on, along rows of width cells.
  void put_run(long column, long row, long width, long count, const ShownCell& cell);
  void erase(long column, long row);
  // The picture, with a warning for what it can't show: content cropped, a
  // background colour.
  Picture picture(Diagnostics& diagnostics) const;

 private:
  std::array<std::array<std::optional<ShownCell>, PICTURE_ROWS>, PICTURE_COLUMNS> cells_{};
  long columns_ = 0;
  long rows_ = 0;
  bool cropped_ = false;
};

// The picture as the cells it shows, with a warning for each kind of word
// that the cells can't carry.
using TextRows = std::array<std::array<TextCell, PICTURE_COLUMNS>, PICTURE_ROWS>;
TextRows text_cells(const Picture& picture, Diagnostics& diagnostics);
