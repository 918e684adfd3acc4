// Any picture words, as a picture file's records, shown as the viewer shows
// them and drawn as PNG and as text with any options: control codes among the
// glyphs move the viewer's cursor, yet every image has its exact size and
// every text one line a row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "converter.h"
#include "picture_codec.h"
#include "text.h"
#include "vga_png.h"

namespace {

std::uint32_t big_endian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  Picture art;
  decode_picture(std::span(data + 1, size - 1), art);
  const Screen shown = viewer_screen(art, "fuzz.rsn");
  const Window area = choice & 1 ? Window{} : CANVAS;
  const CellGrid cells = cells_of_screen(shown, area);
  const PngOptions options{.scale = 1 + (choice >> 1 & 1), .nine_dots = (choice & 4) != 0, .blink = (choice & 8) != 0};
  const std::vector<std::uint8_t> png = render_png(cells, options);
  if (png.size() < 24 || big_endian(&png[16]) != static_cast<std::uint32_t>(png_width(cells, options)) ||
      big_endian(&png[20]) != static_cast<std::uint32_t>(png_height(cells, options)))
    std::abort();
  const ColourDepth depths[] = {ColourDepth::COLOURS_16, ColourDepth::COLOURS_256, ColourDepth::COLOURS_24BIT};
  const std::vector<std::uint8_t> text = render_text(cells, depths[(choice >> 4) % 3]);
  std::size_t lines = 0;
  for (std::uint8_t byte : text) lines += byte == '\n';
  if (lines != static_cast<std::size_t>(area.height())) std::abort();
  return 0;
}
