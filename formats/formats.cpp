/*
 * Tells which format a name or a run of bytes means, and routes pictures and art to the reader or
 * writer for it. Two forms in memory meet here: Picture, which RSN holds directly, and ArtPiece,
 * which the other readers and writers work on; canvas_picture and art_of_picture cross between
 * them. read_format and write_format deal in a Picture and go through read_art and write_art
 * unless the format is RSN. A lookup by name that fails gives an empty optional, while reading or
 * writing a format not handled here throws a FormatError.
 */
#include "formats.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "art_screen.h"
#include "picture_codec.h"
#include "sauce.h"

namespace {

struct FormatName {
  Format format;
  std::string_view name;
};

// Serves both directions. format_name dereferences the entry it finds without a test for the end,
// so a format passed to it needs a row here; the names must be lower case to match what lower
// returns.
constexpr std::array<FormatName, 6> NAMES = {{{Format::RSN, "rsn"},
                                              {Format::ANSI, "ans"},
                                              {Format::XBIN, "xb"},
                                              {Format::BIN, "bin"},
                                              {Format::PNG, "png"},
                                              {Format::TEXT, "txt"}}};

std::string lower(std::string_view text) {
  std::string out(text);
  // tolower is defined only for unsigned char values and EOF, so a byte above 0x7F must not reach
  // it as a negative char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<Format> format_from_name(std::string_view name) {
  std::string wanted = lower(name);
  for (const FormatName& entry : NAMES)
    if (entry.name == wanted) return entry.format;
  return std::nullopt;
}

std::optional<Format> format_from_extension(std::string_view file_name) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  std::string_view base = file_name.substr(file_name.find_last_of('/') + 1);
  std::size_t dot = base.find_last_of('.');
  // A dot at the start begins a hidden file's name, not an extension: ".ans" has none, "a.b.ans"
  // has "ans".
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string extension = lower(base.substr(dot + 1));
  if (extension == "dmo") return Format::RSN;
  return format_from_name(extension);
}

std::string_view format_name(Format format) {
  return std::find_if(NAMES.begin(), NAMES.end(), [&](const FormatName& e) { return e.format == format; })->name;
}

bool format_readable(Format format) { return format != Format::PNG && format != Format::TEXT; }

Format format_of_contents(std::span<const std::uint8_t> bytes) {
  // The order matters: the id is tested first, so an XBin file that happens to have a picture
  // file's size is still read as XBin.
  if (has_xbin_id(bytes)) return Format::XBIN;
  // The size must match exactly here. A picture file with bytes after it, which read_rsn would
  // accept with a warning, goes on to the tests below.
  if (bytes.size() == PICTURE_FILE_BYTES) return Format::RSN;
  if (sauce_data_type(bytes) == SAUCE_BINARY_TEXT) return Format::BIN;
  return Format::ANSI;
}

Picture read_rsn(std::span<const std::uint8_t> bytes, Diagnostics& diagnostics) {
  if (bytes.size() < PICTURE_FILE_BYTES)
    throw FormatError("picture file cut short: " + std::to_string(bytes.size()) + " of " +
                      std::to_string(PICTURE_FILE_BYTES) + " bytes");
  if (bytes.size() > PICTURE_FILE_BYTES)
    diagnostics.warn(std::to_string(bytes.size() - PICTURE_FILE_BYTES) + " bytes after the picture left out");
  Picture picture;
  decode_picture(bytes, picture);
  return picture;
}

std::vector<std::uint8_t> write_rsn(const Picture& picture, Diagnostics&) {
  PictureBytes bytes = encode_picture(picture);
  return {bytes.begin(), bytes.end()};
}

ArtPiece read_art(Format format, std::span<const std::uint8_t> bytes, Diagnostics& diagnostics) {
  switch (format) {
    // A picture file has no SAUCE texts to hand over, so the fields are empty.
    case Format::RSN: return art_of_picture(read_rsn(bytes, diagnostics), {}, diagnostics);
    case Format::ANSI: return read_ansi(bytes, diagnostics);
    case Format::XBIN: return read_xbin(bytes, diagnostics);
    case Format::BIN: return read_bin(bytes, diagnostics);
    default: throw FormatError(std::string(format_name(format)) + " files can't be read");
  }
}

std::vector<std::uint8_t> write_art(Format format, const ArtPiece& piece, Diagnostics& diagnostics) {
  switch (format) {
    case Format::RSN: return write_rsn(canvas_picture(piece, diagnostics), diagnostics);
    case Format::ANSI: return write_ansi(piece, diagnostics);
    case Format::XBIN: return write_xbin(piece, diagnostics);
    case Format::BIN: return write_bin(piece, diagnostics);
    default: throw FormatError(std::string(format_name(format)) + " is written by its own writer");
  }
}

Picture read_format(Format format, std::span<const std::uint8_t> bytes, Diagnostics& diagnostics) {
  // Going through art cells and back could lose words that the cells can't carry, so RSN skips
  // read_art.
  if (format == Format::RSN) return read_rsn(bytes, diagnostics);
  return canvas_picture(read_art(format, bytes, diagnostics), diagnostics);
}

std::vector<std::uint8_t> write_format(Format format, const Picture& picture, const SauceFields& sauce,
                                       Diagnostics& diagnostics) {
  // The SAUCE fields go unused for RSN.
  if (format == Format::RSN) return write_rsn(picture, diagnostics);
  return write_art(format, art_of_picture(picture, sauce, diagnostics), diagnostics);
}
