// Binary text: the code and attribute cells alone, row after row; the width
// is in the SAUCE record (in pairs of columns), 160 columns without one.
#include <string>

#include "art_screen.h"
#include "formats.h"
#include "sauce.h"

namespace {

constexpr long DEFAULT_COLUMNS = 160;
// The record counts the width in pairs: the picture's odd width takes a
// blank column more.
constexpr int WRITTEN_COLUMNS = PICTURE_COLUMNS + PICTURE_COLUMNS % 2;
constexpr std::uint8_t END_OF_FILE = 0x1A;

}  // namespace

Picture read_bin(std::span<const std::uint8_t> bytes, Diagnostics& diagnostics) {
  SaucedBytes file = split_sauce(bytes);
  std::span<const std::uint8_t> data = file.data;
  if (data.size() % 2 && data.back() == END_OF_FILE) data = data.first(data.size() - 1);
  long columns = DEFAULT_COLUMNS;
  std::string font;
  bool ice_colours = false;
  if (file.sauce && file.sauce->data_type == SAUCE_BINARY_TEXT) {
    if (file.sauce->file_type > 0) columns = 2L * file.sauce->file_type;
    font = file.sauce->font;
    ice_colours = file.sauce->flags & SAUCE_ICE_COLOURS;
  }
  if (data.size() < 2) throw FormatError("binary text without a single cell");
  if (data.size() % 2) diagnostics.warn("binary text ends in half a cell, which is left out");
  CodeMap codes = codes_for_font(font, diagnostics);
  ArtScreen screen;
  for (std::size_t cell = 0; cell < data.size() / 2; ++cell) {
    long column = static_cast<long>(cell) % columns, row = static_cast<long>(cell) / columns;
    screen.put(column, row, shown_cell(codes[data[2 * cell]], data[2 * cell + 1], ice_colours));
  }
  return screen.picture(diagnostics);
}

std::vector<std::uint8_t> write_bin(const Picture& picture, const SauceFields& sauce,
                                    Diagnostics& diagnostics) {
  TextRows rows = text_cells(picture, diagnostics);
  std::vector<std::uint8_t> out;
  for (const auto& row : rows) {
    for (const TextCell& cell : row) out.insert(out.end(), {cell.code, cell.attr});
    for (int column = PICTURE_COLUMNS; column < WRITTEN_COLUMNS; ++column) out.insert(out.end(), {' ', 0x07});
  }
  Sauce record{SAUCE_BINARY_TEXT, WRITTEN_COLUMNS / 2, 0, 0, 0, SAUCE_FONT};
  append_sauce(out, out.size(), record, sauce, diagnostics);
  return out;
}
