// Binary text: the code and attribute cells alone, row after row; the width
// is in the SAUCE record (in pairs of columns), 160 columns without one.
#include <algorithm>
#include <string>

#include "art_screen.h"
#include "formats.h"
#include "sauce.h"

namespace {

constexpr long DEFAULT_COLUMNS = 160;
// The record counts the width in pairs of columns, in one byte.
constexpr int MAX_COLUMNS = 2 * 255;
constexpr std::uint8_t END_OF_FILE = 0x1A;
constexpr TextCell PADDING{' ', 0x07};

}  // namespace

ArtPiece read_bin(std::span<const std::uint8_t> bytes, Diagnostics& diagnostics) {
  SaucedBytes file = split_sauce(bytes);
  std::span<const std::uint8_t> data = file.data;
  // The end-of-file mark stays in the data that split_sauce gives back. Cells are byte pairs, so a
  // closing 0x1A is taken for the mark only when the count is odd; in an even count it is the last
  // cell's attribute and stays.
  if (data.size() % 2 && data.back() == END_OF_FILE) data = data.first(data.size() - 1);
  long columns = DEFAULT_COLUMNS;
  std::string font;
  bool binary_text = file.sauce && file.sauce->data_type == SAUCE_BINARY_TEXT;
  if (binary_text) {
    // A file type of 0 keeps the 160 columns; 40 gives 80.
    if (file.sauce->file_type > 0) columns = 2L * file.sauce->file_type;
    font = file.sauce->record.font;
  }
  if (data.size() < 2) throw FormatError("binary text without a single cell");
  if (data.size() % 2) diagnostics.warn("binary text ends in half a cell, which is left out");
  CodePage code_page = code_page_of_font(font, diagnostics);
  bool ice_colours = binary_text && (file.sauce->record.flags & SAUCE_ICE_COLOURS);
  ArtScreen screen(columns);
  const long cells = static_cast<long>(data.size() / 2);
  // With 160 columns, cell 165 goes to column 5 of row 1 and is read from bytes 330 and 331.
  for (long cell = 0; cell < cells; ++cell)
    screen.put(cell % columns, cell / columns, art_cell(data[2 * cell], data[2 * cell + 1], ice_colours));
  ArtPiece piece = std::move(screen).piece("binary text", diagnostics);
  if (file.sauce) take_sauce(piece, *file.sauce);
  piece.code_page = code_page;
  // Set after take_sauce, which takes iCE colours from a record of another data type too: the
  // piece has to agree with how its cells were split into colours above.
  piece.ice_colours = ice_colours;
  return piece;
}

std::vector<std::uint8_t> write_bin(const ArtPiece& piece, Diagnostics& diagnostics) {
  // An odd width takes a blank column more.
  const int written_columns = piece.columns + piece.columns % 2;
  // The check is on the rounded width: 509 columns are written as 510 and pass, 511 would become
  // 512 and are refused. It also keeps half the width within the record's one byte.
  if (written_columns > MAX_COLUMNS)
    throw FormatError("binary text of " + std::to_string(piece.columns) + " columns: at most " +
                      std::to_string(MAX_COLUMNS) + " can be written");
  std::vector<std::uint8_t> codes = codes_in_code_page(piece, diagnostics);
  if (piece.palette) diagnostics.warn("palette differs from the VGA's: binary text has none, left out");
  std::vector<std::uint8_t> out;
  for (int row = 0; row < piece.rows; ++row) {
    for (int column = 0; column < piece.columns; ++column) {
      const ArtCell& cell = piece.at(column, row);
      out.insert(out.end(), {codes[cell.code], art_attr(cell)});
    }
    for (int column = piece.columns; column < written_columns; ++column) out.insert(out.end(), {PADDING.code, PADDING.attr});
  }
  Sauce sauce{SAUCE_BINARY_TEXT, static_cast<std::uint8_t>(written_columns / 2), 0, 0, piece.sauce};
  sauce.record.flags = sauce_flags_of(piece);
  sauce.record.font = sauce_font_of(piece);
  // The size is taken while out holds the cells alone.
  append_sauce(out, out.size(), sauce, diagnostics);
  return out;
}
