// What every format reader must do with any bytes: make art or throw a
// FormatError with a one-line message. Art it makes comes back through the
// format's own writer: the piece whole, its picture cell for cell, unless the
// writer warned; and what a writer wrote is known as that format by its
// contents alone.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "art.h"
#include "art_screen.h"
#include "formats.h"

// The largest piece a target checks beyond reading it: more cells are the
// same code over and over, and would leave the fuzzer time for little else.
// (A header of a few bytes may ask for millions.)
constexpr std::size_t LARGEST_CHECKED_CELLS = 1 << 16;

// Whether every word is one a drawing holds: a colour or a glyph below 256.
inline bool drawing_words(const Picture& picture) {
  for (const auto& column : picture.cells)
    for (const Cell& cell : column)
      if (cell.colour > 255 || cell.glyph > 255) return false;
  return true;
}

// What a piece keeps through any art writer; only XBin carries a font of
// its own, XBin and ANSI art (in 24-bit colours) a palette.
inline bool same_art(Format format, const ArtPiece& a, const ArtPiece& b) {
  return a.columns == b.columns && a.rows == b.rows && a.cells == b.cells && a.code_page == b.code_page &&
         a.ice_colours == b.ice_colours && a.nine_pixel_cells == b.nine_pixel_cells &&
         a.sauce.title == b.sauce.title && a.sauce.author == b.sauce.author && a.sauce.group == b.sauce.group &&
         a.sauce.date == b.sauce.date && a.sauce.comments == b.sauce.comments &&
         (format != Format::XBIN || a.font == b.font) && (format == Format::BIN || a.palette == b.palette);
}

// The piece through the format's writer and reader; and the same again gives
// the same bytes. (Reading it back may warn of what the first reading let
// pass: a font named in a record of another kind of file, which the writer
// keeps in a record of its own kind.)
inline void check_art_round_trip(Format format, const ArtPiece& piece) {
  Diagnostics written, read_back, again;
  std::vector<std::uint8_t> bytes = write_art(format, piece, written);
  ArtPiece back = read_art(format, bytes, read_back);
  if (written.warnings.empty() && !same_art(format, piece, back)) std::abort();
  if (write_art(format, back, again) != bytes) std::abort();
  // XBin's id at the start wins, as binary text's first cells may spell it.
  if (format_of_contents(bytes) != format && !(format == Format::BIN && has_xbin_id(bytes))) std::abort();
}

inline void check_format_reader(Format format, const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  Diagnostics diagnostics;
  ArtPiece piece;
  Picture picture;
  try {
    piece = read_art(format, input, diagnostics);
    if (piece.cells.size() > LARGEST_CHECKED_CELLS) return;
    picture = format == Format::RSN ? read_rsn(input, diagnostics) : canvas_picture(piece, diagnostics);
  } catch (const FormatError& error) {
    if (*error.what() == '\0' || std::strchr(error.what(), '\n')) std::abort();
    return;
  }
  if (format != Format::RSN) check_art_round_trip(format, piece);
  Diagnostics written, read_back;
  std::vector<std::uint8_t> bytes = write_format(format, picture, {}, written);
  Picture back = read_format(format, bytes, read_back);
  if (written.warnings.empty() && (!(back == picture) || !read_back.warnings.empty())) std::abort();
  // A picture file is known by its size alone, unless its words spell another
  // format's mark, which no drawing's do.
  if (format_of_contents(bytes) != format && (format != Format::RSN || drawing_words(picture))) std::abort();
}

// Any picture comes back cell for cell through each art format's writer and
// reader, unless the writer warned of what that format can't carry.
inline void check_art_writers(const Picture& picture) {
  for (Format format : {Format::ANSI, Format::XBIN, Format::BIN}) {
    Diagnostics written, read_back;
    std::vector<std::uint8_t> bytes = write_format(format, picture, {}, written);
    Picture back = read_format(format, bytes, read_back);
    if (written.warnings.empty() && (!(back == picture) || !read_back.warnings.empty())) std::abort();
  }
}
