// Any picture words, as a picture file's records, shown as the viewer shows
// them and drawn as PNG and as text with any options: control codes among the
// glyphs move the viewer's cursor, yet every image has its exact size and
// every text one line a row. With bit 7 of the first byte the bytes are art
// of the format their contents tell, drawn whole as the converter draws it:
// an image of its exact size, or a FormatError for one too large (beyond
// the image's limit, and only then).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "art.h"
#include "converter.h"
#include "formats.h"
#include "picture_codec.h"
#include "text.h"
#include "vga_png.h"

namespace {

std::uint32_t big_endian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool has_size(const std::vector<std::uint8_t>& png, int width, int height) {
  return png.size() >= 24 && big_endian(&png[16]) == static_cast<std::uint32_t>(width) &&
         big_endian(&png[20]) == static_cast<std::uint32_t>(height);
}

std::size_t lines_of(const std::vector<std::uint8_t>& text) {
  std::size_t lines = 0;
  for (std::uint8_t byte : text) lines += byte == '\n';
  return lines;
}

const ColourDepth DEPTHS[] = {ColourDepth::COLOURS_16, ColourDepth::COLOURS_256, ColourDepth::COLOURS_24BIT};

// The largest piece drawn: more cells are the same code over and over, and
// would leave the fuzzer time for little else (a header of a few bytes may
// ask for millions). Larger ones are only told too large for an image or not.
constexpr long LARGEST_DRAWN_CELLS = 1 << 14;

void draw_art(std::span<const std::uint8_t> bytes, std::uint8_t choice) {
  Diagnostics diagnostics;
  ArtPiece piece;
  try {
    piece = read_art(format_of_contents(bytes), bytes, diagnostics);
  } catch (const FormatError&) {
    return;
  }
  // Scaled twice as the pictures are: every scale is the same code, and a
  // larger one only more pixels to wait for.
  const PngOptions options{.scale = 1 + (choice >> 1 & 1), .nine_dots = (choice & 4) != 0, .blink = (choice & 8) != 0};
  const long pixels = static_cast<long>(art_png_width(piece, options)) * art_png_height(piece, options);
  if (pixels > MAX_PNG_PIXELS) {
    try {
      render_art_png(piece, options);
      std::abort();
    } catch (const FormatError&) {
    }
  }
  if (static_cast<long>(piece.cells.size()) > LARGEST_DRAWN_CELLS) return;
  if (!has_size(render_art_png(piece, options), art_png_width(piece, options), art_png_height(piece, options)))
    std::abort();
  const std::vector<std::uint8_t> text =
      render_text(art_cells(piece, diagnostics), DEPTHS[(choice >> 4) % 3], piece.code_page);
  if (lines_of(text) != static_cast<std::size_t>(piece.rows)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  if (choice & 0x80) {
    draw_art(std::span(data + 1, size - 1), choice);
    return 0;
  }
  Picture art;
  decode_picture(std::span(data + 1, size - 1), art);
  const Screen shown = viewer_screen(art, "fuzz.rsn");
  const Window area = choice & 1 ? Window{} : CANVAS;
  const CellGrid cells = cells_of_screen(shown, area);
  const PngOptions options{.scale = 1 + (choice >> 1 & 1), .nine_dots = (choice & 4) != 0, .blink = (choice & 8) != 0};
  if (!has_size(render_png(cells, options), png_width(cells, options), png_height(cells, options))) std::abort();
  const std::vector<std::uint8_t> text = render_text(cells, DEPTHS[(choice >> 4) % 3]);
  if (lines_of(text) != static_cast<std::size_t>(area.height())) std::abort();
  return 0;
}
