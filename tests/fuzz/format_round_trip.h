// What every format reader must do with any bytes: give a picture or throw a
// FormatError with a one-line message; and a picture it gives comes back cell
// for cell through the format's own writer, unless that writer warned, and
// what the writer wrote is known as that format by its contents alone.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "formats.h"

// Whether every word is one a drawing holds: a colour or a glyph below 256.
inline bool drawing_words(const Picture& picture) {
  for (const auto& column : picture.cells)
    for (const Cell& cell : column)
      if (cell.colour > 255 || cell.glyph > 255) return false;
  return true;
}

inline void check_format_reader(Format format, const std::uint8_t* data, std::size_t size) {
  Diagnostics diagnostics;
  Picture picture;
  try {
    picture = read_format(format, std::span<const std::uint8_t>(data, size), diagnostics);
  } catch (const FormatError& error) {
    if (*error.what() == '\0' || std::strchr(error.what(), '\n')) std::abort();
    return;
  }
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
