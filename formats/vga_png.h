// Text-mode cells drawn as the VGA shows them, in its 8 x 16 font and its 16
// colours, as the bytes of a PNG file.
#pragma once
#include <cstdint>
#include <vector>

#include "vga_pixels.h"

std::vector<std::uint8_t> render_png(const CellGrid& cells, const PngOptions& options);
// A piece whole, at its own size, as art_pixels draws it, in its palette.
std::vector<std::uint8_t> render_art_png(const ArtPiece& piece, const PngOptions& options);
