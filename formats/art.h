// Art as it is: a piece of text-mode art at its own size, each cell a code of
// its code page in a foreground and a background colour, drawn in its font,
// with its SAUCE record. Every reader makes one and every art writer writes
// one; a picture is its top left 53 x 22 (canvas_picture). Nothing here
// touches the console or a file.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "code_pages.h"
#include "text_cell.h"

enum class Format { RSN, ANSI, XBIN, BIN, PNG, TEXT };

// Input a reader can't make art of; what() says what is wrong in one line,
// e.g. "SAUCE record cut short".
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a reader or writer had to change: each warning one line saying what and
// how, e.g. a picture cropped to 53 x 22, or a colour word a format can't carry.
struct Diagnostics {
  std::vector<std::string> warnings;
  void warn(std::string warning) { warnings.push_back(std::move(warning)); }
};

// The largest piece the readers make: more rows than SAUCE and XBin can
// count, or more cells than this, are cut off with a warning.
constexpr int ART_MAX_ROWS = 65535;
constexpr long ART_MAX_CELLS = 1L << 22;

struct ArtCell {
  std::uint16_t code = 219;     // 0-255; 0-511 in a font of 512 glyphs
  std::uint8_t foreground = 0;  // 0-15; 0-7 in a font of 512 glyphs
  std::uint8_t background = 0;  // 0-7; 8-15 only with iCE colours
  bool blink = false;           // never with iCE colours
  // A picture's colour word beyond its foreground, bits 4-15 shifted down
  // (any of its low four set makes the cell blink): kept so that a picture
  // read and written back is the same bytes. 0 in every other format.
  std::uint16_t colour_word_high = 0;
  bool operator==(const ArtCell&) const = default;
};

// What a file leaves where it puts nothing: the editor's blank, a full block
// in black, which shows as the black screen.
constexpr ArtCell BLANK_ART_CELL{};

// A font of the piece's own, as an XBin carries it: glyph_count glyphs of
// height rows, a byte a row, bit 7 the leftmost pixel.
struct ArtFont {
  int height = 16;        // 1-32
  int glyph_count = 256;  // 256 or 512
  std::vector<std::uint8_t> rows;
  bool operator==(const ArtFont&) const = default;
};

// The SAUCE record's fields. The texts are the file's bytes, in the piece's
// code page, without the blanks that pad them.
struct SauceRecord {
  std::string title;                  // at most 35 bytes
  std::string author;                 // at most 20
  std::string group;                  // at most 20
  std::string date;                   // "CCYYMMDD", or empty when left blank
  std::vector<std::string> comments;  // lines of at most 64 bytes
  // ANSiFlags as the file has them: bit 0 iCE colours, bits 1-2 the letter
  // spacing (1 8 pixels, 2 9 pixels), bits 3-4 the aspect ratio. Writers set
  // bits 0-2 from the piece's ice_colours and nine_pixel_cells.
  std::uint8_t flags = 0;
  std::string font;  // TInfoS, e.g. "IBM VGA"
  bool operator==(const SauceRecord&) const = default;
};

struct ArtPiece {
  int columns = 0;
  int rows = 0;
  std::vector<ArtCell> cells;  // row by row from the top left
  CodePage code_page = CodePage::CP437;
  std::optional<ArtFont> font;                           // empty: the VGA's font of the code page
  std::optional<std::array<std::uint32_t, 16>> palette;  // 0xRRGGBB; empty: the VGA's colours
  bool ice_colours = false;                              // bit 7 of an attribute a bright background
  bool nine_pixel_cells = false;                         // the VGA's 9-pixel cells, as SAUCE asks
  SauceRecord sauce;

  // Column and row from 0.
  ArtCell& at(int column, int row) { return cells[static_cast<std::size_t>(row) * columns + column]; }
  const ArtCell& at(int column, int row) const { return cells[static_cast<std::size_t>(row) * columns + column]; }
  bool operator==(const ArtPiece&) const = default;
};

// The reader of a readable format (.rsn, .ans, .xb, .bin): the piece at its
// own size. Bytes with no cell at all are a FormatError, as is damage the
// reader can't read past.
ArtPiece read_art(Format format, std::span<const std::uint8_t> bytes, Diagnostics& diagnostics);
// The writer of ANSI, XBIN or BIN, keeping every cell, the size, the flags and
// the SAUCE record; RSN writes canvas_picture. A FormatError for PNG and TEXT.
std::vector<std::uint8_t> write_art(Format format, const ArtPiece& piece, Diagnostics& diagnostics);

// The VGA's 16 colours as 0xRRGGBB: the palette of a piece without its own.
std::array<std::uint32_t, 16> vga_palette();
// The attribute byte of a cell as video memory holds it: bit 7 blink, or
// with iCE colours a bright background.
std::uint8_t art_attr(const ArtCell& cell);
// The code of the VGA font of the piece's code page that draws each glyph of
// its font: each code itself for the VGA font; for a font of its own, the
// code whose glyph in the code page is exactly the same, else the nearest in
// shape (with a warning of how many there are). Glyphs no cell shows are
// not looked up: each keeps its own code.
std::vector<std::uint8_t> codes_in_code_page(const ArtPiece& piece, Diagnostics& diagnostics);
// The piece as text-mode cells of its code page, its own font's glyphs as
// codes_in_code_page gives them, each cell as cell_look shows it: what the
// viewer, the page and the converter's text and PNG show.
CellGrid art_cells(const ArtPiece& piece, Diagnostics& diagnostics);
