/*
 * Draws character cells as pixels, one byte with a colour number each, row after row without gaps.
 * vga_pixels and art_pixels turn their own kinds of cell into a DrawnCell; colour_numbers then
 * draws at scale 1 and scaled enlarges the result. The width and height functions work out the
 * same sizes separately, so a change to the cell's width or the glyph's height has to reach both
 * sides, or the size would no longer fit the pixels.
 */
#include "vga_pixels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "vga_font.h"

namespace {

// For these codes the ninth dot repeats the eighth, so that horizontal lines join from cell to
// cell; for others it is background.
constexpr std::uint8_t FIRST_LINE_GRAPHIC = 0xC0, LAST_LINE_GRAPHIC = 0xDF;

int cell_width(bool nine_dots) { return nine_dots ? GLYPH_WIDTH + 1 : GLYPH_WIDTH; }

// The glyphs drawn: height rows of a byte each, glyph after glyph.
struct Glyphs {
  // Borrowed: the font has to outlive the drawing.
  const std::uint8_t* rows;
  int height;
};

// One cell as drawn: its glyph, and the colour numbers of its two colours.
struct DrawnCell {
  int glyph;
  std::uint8_t foreground, background;
  bool blink;
};

// Each row of a glyph as its eight pixels, a byte each, all ones where lit:
// a row is drawn in two colours at once.
constexpr std::array<std::uint64_t, 256> LIT_PIXELS = [] {
  // The leftmost pixel is the highest bit but the lowest byte: 0x80 gives 0xFF, and 0x01 gives
  // 0xFF in the top byte.
  std::array<std::uint64_t, 256> rows{};
  for (int bits = 0; bits < 256; ++bits) {
    // Pixel x is byte x in memory, as on the little-endian machines the
    // programs run on (and the page's WebAssembly).
    for (int x = 0; x < GLYPH_WIDTH; ++x)
      if (bits >> (GLYPH_WIDTH - 1 - x) & 1) rows[bits] |= std::uint64_t{0xFF} << (8 * x);
  }
  return rows;
}();

// Multiplying by this copies a colour number into all eight bytes: 0x0E becomes
// 0x0E0E0E0E0E0E0E0E.
constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101;

// Colour numbers, one byte a pixel, at scale 1; blinking characters hidden in
// the dark phase.
template <class CellAt>
std::vector<std::uint8_t> colour_numbers(int columns, int rows, CellAt cell_at, Glyphs glyphs, bool nine_dots,
                                         bool dark_phase) {
  const int cell = cell_width(nine_dots);
  const std::size_t width = static_cast<std::size_t>(columns) * cell;
  std::vector<std::uint8_t> pixels(width * rows * glyphs.height);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const DrawnCell drawn = cell_at(column, row);
      const std::uint8_t* glyph = glyphs.rows + static_cast<std::size_t>(drawn.glyph) * glyphs.height;
      // Hiding a character means drawing it in its background colour.
      const std::uint8_t foreground = dark_phase && drawn.blink ? drawn.background : drawn.foreground;
      // Glyph numbers may go beyond 255; the low byte decides, so 0x1C4 counts as 0xC4.
      const int code = drawn.glyph & 0xFF;
      const bool line_graphic = code >= FIRST_LINE_GRAPHIC && code <= LAST_LINE_GRAPHIC;
      const std::uint64_t foregrounds = foreground * EVERY_BYTE, backgrounds = drawn.background * EVERY_BYTE;
      for (int y = 0; y < glyphs.height; ++y) {
        std::uint8_t* line = &pixels[(static_cast<std::size_t>(row) * glyphs.height + y) * width + column * cell];
        const std::uint8_t bits = glyph[y];
        const std::uint64_t lit = LIT_PIXELS[bits], eight = (lit & foregrounds) | (~lit & backgrounds);
        // Copied as bytes because line need not be aligned for a 64-bit write: nine-dot cells
        // start at 0, 9, 18.
        std::memcpy(line, &eight, GLYPH_WIDTH);
        if (nine_dots) line[GLYPH_WIDTH] = line_graphic && (bits & 1) ? foreground : drawn.background;
      }
    }
  return pixels;
}

// Widens each row once, then copies it for the remaining scale - 1 rows. At scale 3, pixel (2, 1)
// fills columns 6 to 8 of rows 3 to 5. The scale must be at least 1.
std::vector<std::uint8_t> scaled(std::vector<std::uint8_t> pixels, int width, int height, int scale) {
  if (scale == 1) return pixels;
  std::vector<std::uint8_t> out(pixels.size() * scale * scale);
  const std::size_t out_width = static_cast<std::size_t>(width) * scale;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* first = &out[static_cast<std::size_t>(y) * scale * out_width];
    for (int x = 0; x < width; ++x) std::fill_n(first + x * scale, scale, pixels[static_cast<std::size_t>(y) * width + x]);
    for (int copy = 1; copy < scale; ++copy) std::copy_n(first, out_width, first + copy * out_width);
  }
  return out;
}

// Either side can ask for nine dots; the options can't turn off what the piece wants.
bool nine_dots_of(const ArtPiece& piece, const PngOptions& options) { return options.nine_dots || piece.nine_pixel_cells; }

int glyph_height_of(const ArtPiece& piece) { return piece.font ? piece.font->height : GLYPH_HEIGHT; }

}  // namespace

int png_width(const CellGrid& cells, const PngOptions& options) {
  return cells.columns * cell_width(options.nine_dots) * options.scale;
}

int png_height(const CellGrid& cells, const PngOptions& options) {
  return cells.rows * GLYPH_HEIGHT * options.scale;
}

std::vector<std::uint8_t> vga_pixels(const CellGrid& cells, const PngOptions& options, bool dark_phase) {
  // The grid's iCE setting goes to both the background and the blink, which share the attribute's
  // bit 7 and have to read it the same way.
  auto cell_at = [&](int column, int row) {
    const ScreenCell& cell = cells.at(column, row);
    return DrawnCell{cell.code, static_cast<std::uint8_t>(attr_foreground(cell.attr)),
                     static_cast<std::uint8_t>(attr_background(cell.attr, cells.ice_colours)),
                     attr_blink(cell.attr, cells.ice_colours)};
  };
  Glyphs glyphs{vga_font()[0].data(), GLYPH_HEIGHT};
  return scaled(colour_numbers(cells.columns, cells.rows, cell_at, glyphs, options.nine_dots, dark_phase),
                cells.columns * cell_width(options.nine_dots), cells.rows * GLYPH_HEIGHT, options.scale);
}

int art_png_width(const ArtPiece& piece, const PngOptions& options) {
  return piece.columns * cell_width(nine_dots_of(piece, options)) * options.scale;
}

int art_png_height(const ArtPiece& piece, const PngOptions& options) {
  return piece.rows * glyph_height_of(piece) * options.scale;
}

std::vector<std::uint8_t> art_pixels(const ArtPiece& piece, const PngOptions& options, bool dark_phase) {
  auto cell_at = [&](int column, int row) {
    const ArtCell& cell = piece.at(column, row);
    return DrawnCell{cell.code, cell.foreground, cell.background, cell.blink};
  };
  // A font of the piece's own goes before its code page's, and its height must be the one
  // glyph_height_of gives, by which scaled counts the rows.
  Glyphs glyphs = piece.font ? Glyphs{piece.font->rows.data(), piece.font->height}
                             : Glyphs{vga_font_of(piece.code_page)[0].data(), GLYPH_HEIGHT};
  const bool nine_dots = nine_dots_of(piece, options);
  return scaled(colour_numbers(piece.columns, piece.rows, cell_at, glyphs, nine_dots, dark_phase),
                piece.columns * cell_width(nine_dots), piece.rows * glyph_height_of(piece), options.scale);
}
