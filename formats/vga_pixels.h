// Text-mode cells drawn as the VGA shows them, in its 8 x 16 font and its 16
// colours: the pixels, one colour number each, for the PNG and the page.
#pragma once
#include <cstdint>
#include <vector>

#include "art.h"
#include "text_cell.h"

constexpr int MAX_PNG_SCALE = 16;
// The VGA turns blinking characters on and off every 32 frames of its 70 Hz.
constexpr int BLINK_PHASE_NUMERATOR = 16;
constexpr int BLINK_PHASE_DENOMINATOR = 70;

struct PngOptions {
  // Every pixel drawn as scale x scale pixels, 1 to MAX_PNG_SCALE.
  int scale = 1;
  // 9-pixel cells: the ninth column is background, except for the line
  // graphics 0xC0-0xDF, which repeat their eighth.
  bool nine_dots = false;
  // An animated PNG of both blink phases; without it, blinking cells show
  // their characters.
  bool blink = false;
};

// The pixel size of the image of a grid, in the code page 852 font.
int png_width(const CellGrid& cells, const PngOptions& options);
int png_height(const CellGrid& cells, const PngOptions& options);

// The colour number of every pixel, row by row, at the scale asked for;
// blinking characters hidden in the dark phase.
std::vector<std::uint8_t> vga_pixels(const CellGrid& cells, const PngOptions& options, bool dark_phase);

// A piece at its own size, in its own font or its code page's VGA font, its
// cells 9 pixels wide where it or the options ask: the pixel size, and the
// colour numbers of its palette.
int art_png_width(const ArtPiece& piece, const PngOptions& options);
int art_png_height(const ArtPiece& piece, const PngOptions& options);
std::vector<std::uint8_t> art_pixels(const ArtPiece& piece, const PngOptions& options, bool dark_phase);
