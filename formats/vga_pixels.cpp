#include "vga_pixels.h"

#include <algorithm>

#include "vga_font.h"

namespace {

constexpr std::uint8_t FIRST_LINE_GRAPHIC = 0xC0, LAST_LINE_GRAPHIC = 0xDF;

int cell_width(const PngOptions& options) { return options.nine_dots ? GLYPH_WIDTH + 1 : GLYPH_WIDTH; }

bool lit(const GlyphRows& glyph, std::uint8_t code, int x, int y) {
  if (x < GLYPH_WIDTH) return (glyph[y] >> (GLYPH_WIDTH - 1 - x)) & 1;
  return code >= FIRST_LINE_GRAPHIC && code <= LAST_LINE_GRAPHIC && (glyph[y] & 1);
}

// Colour numbers, one byte a pixel, at scale 1; blinking characters hidden in
// the dark phase.
std::vector<std::uint8_t> colour_numbers(const CellGrid& cells, const PngOptions& options, bool dark_phase) {
  const auto& font = vga_font();
  const int width = cells.columns * cell_width(options);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * cells.rows * GLYPH_HEIGHT);
  for (int row = 0; row < cells.rows; ++row)
    for (int column = 0; column < cells.columns; ++column) {
      const ScreenCell& cell = cells.at(column, row);
      const GlyphRows& glyph = font[cell.code];
      const auto background = static_cast<std::uint8_t>(attr_background(cell.attr));
      const auto foreground = dark_phase && attr_blink(cell.attr)
                                  ? background : static_cast<std::uint8_t>(attr_foreground(cell.attr));
      for (int y = 0; y < GLYPH_HEIGHT; ++y) {
        std::uint8_t* line = &pixels[(static_cast<std::size_t>(row) * GLYPH_HEIGHT + y) * width];
        for (int x = 0; x < cell_width(options); ++x)
          line[column * cell_width(options) + x] = lit(glyph, cell.code, x, y) ? foreground : background;
      }
    }
  return pixels;
}

std::vector<std::uint8_t> scaled(const std::vector<std::uint8_t>& pixels, int width, int height, int scale) {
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

}  // namespace

int png_width(const CellGrid& cells, const PngOptions& options) {
  return cells.columns * cell_width(options) * options.scale;
}

int png_height(const CellGrid& cells, const PngOptions& options) {
  return cells.rows * GLYPH_HEIGHT * options.scale;
}

std::vector<std::uint8_t> vga_pixels(const CellGrid& cells, const PngOptions& options, bool dark_phase) {
  return scaled(colour_numbers(cells, options, dark_phase), cells.columns * cell_width(options),
                cells.rows * GLYPH_HEIGHT, options.scale);
}
