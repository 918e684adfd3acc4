// What the art readers and writers share: a screen of cells that a reader
// puts anywhere, growing downwards; attributes and the code page a font name
// means; a picture's cells as attributes.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "formats.h"
#include "sauce.h"

struct TextCell {
  std::uint8_t code = 0;
  std::uint8_t attr = 0;
};

// The colours of an attribute: with iCE colours bit 7 is a bright background.
ArtCell art_cell(std::uint16_t code, std::uint8_t attr, bool ice_colours);

// Whether the bytes begin with XBin's id.
bool has_xbin_id(std::span<const std::uint8_t> bytes);

// The code page the font a SAUCE record names is drawn in: code page 852 for
// "... 852", else 437, with a warning for a font that is not a PC's.
CodePage code_page_of_font(std::string_view font, Diagnostics& diagnostics);
// The font a record names for the piece: its own record's where that names
// the piece's code page, else the VGA font of the code page.
std::string sauce_font_of(const ArtPiece& piece);

// The readers of the art formats and their writers.
ArtPiece read_ansi(std::span<const std::uint8_t> bytes, Diagnostics& diagnostics);
ArtPiece read_xbin(std::span<const std::uint8_t> bytes, Diagnostics& diagnostics);
ArtPiece read_bin(std::span<const std::uint8_t> bytes, Diagnostics& diagnostics);
std::vector<std::uint8_t> write_ansi(const ArtPiece& piece, Diagnostics& diagnostics);
std::vector<std::uint8_t> write_xbin(const ArtPiece& piece, Diagnostics& diagnostics);
std::vector<std::uint8_t> write_bin(const ArtPiece& piece, Diagnostics& diagnostics);

// Cells put anywhere at or right of and below the top left (0, 0) of a
// screen `columns` wide; the piece is as many rows tall as the lowest one put
// since the screen was last cleared, a cell never put BLANK_ART_CELL. Rows
// beyond ART_MAX_ROWS and ART_MAX_CELLS are left out with a warning. Only the
// rows written are kept until the piece is made, so that no operation costs
// more than the cells it touches, however far down it puts one.
class ArtScreen {
 public:
  explicit ArtScreen(long columns);
  void put(long column, long row, const ArtCell& cell);
  // count cells alike from (column, row) on, along the rows.
  void put_run(long column, long row, long count, const ArtCell& cell);
  // The cells from column `from` to before `to` of a row, blank again.
  void erase(long row, long from, long to);
  // Nothing put yet: the piece begins again, at no height.
  void clear();
  // At least rows rows, cells never put blank.
  void extend_to(long rows);
  long columns() const { return columns_; }
  // The piece, or a FormatError naming `what` when not a cell was put.
  ArtPiece piece(const char* what, Diagnostics& diagnostics) &&;

 private:
  using Row = std::vector<ArtCell>;
  // The row, made blank when it was never written.
  Row& row_cells(long row);

  long columns_;
  long max_rows_;
  long rows_ = 0;
  long rows_wanted_ = 0;
  std::unordered_map<long, Row> written_;
  // The row written last, which the next cell most likely goes to.
  long last_row_ = -1;
  Row* last_ = nullptr;
};
