// Pictures and art to and from the files other programs use: the formats by
// name, the picture file, and a picture as the top left of a piece of art
// (art.h) and back. None of them touches the console or a file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "art.h"
#include "picture.h"

// The format a file name's extension names, in any case: .rsn and .dmo (the
// demo picture), .ans, .xb, .bin, .png, .txt.
std::optional<Format> format_from_extension(std::string_view file_name);
// The format a short name such as "ans" or "xb" names, as --to takes it.
std::optional<Format> format_from_name(std::string_view name);
// The short name: "rsn", "ans", "xb", "bin", "png", "txt".
std::string_view format_name(Format format);
// Whether a reader exists for the format (PNG and text go out only).
bool format_readable(Format format);
// The format of bytes whose name does not tell it: XBin by its id, a picture
// file by its size, binary text by its SAUCE record, else ANSI art.
Format format_of_contents(std::span<const std::uint8_t> bytes);

// The SAUCE record's texts as the command line gives them, in UTF-8; written
// in the piece's code page, cut to the record's 35, 20 and 20 bytes with a
// warning. date is "CCYYMMDD" (empty leaves it blank).
struct SauceFields {
  std::string title;
  std::string author;
  std::string group;
  std::string date;
};

// The picture file: every 16-bit word as it is. Bytes beyond the picture are
// ignored with a warning; fewer than a whole picture is an error.
Picture read_rsn(std::span<const std::uint8_t> bytes, Diagnostics& diagnostics);
std::vector<std::uint8_t> write_rsn(const Picture& picture, Diagnostics& diagnostics);

// The picture of a piece: its top left 53 x 22 in code page 852, each cell
// as it shows (a blank on a background a block of that colour; a half or
// full block in black on a background that background's block the other way
// up), with a warning for what it can't show: what lies beyond the canvas,
// cells on a background.
Picture canvas_picture(const ArtPiece& piece, Diagnostics& diagnostics);
// A picture as a piece of 53 x 22 in code page 852, each cell as the viewer
// shows it (a warning for each kind of word the cells can't carry), with the
// SAUCE texts of fields.
ArtPiece art_of_picture(const Picture& picture, const SauceFields& fields, Diagnostics& diagnostics);
// A SAUCE text given in UTF-8 as the code page has it: code page 437 keeps
// ASCII alone, a character the code page lacks is "?". Writers cut it to its
// field with a warning.
std::string sauce_text(CodePage code_page, const std::string& utf8);

// A picture from a readable format: a picture file as it is, the others as
// canvas_picture of read_art.
Picture read_format(Format format, std::span<const std::uint8_t> bytes, Diagnostics& diagnostics);
// A picture to RSN as it is, to ANSI, XBIN or BIN through art_of_picture; a
// FormatError for the others.
std::vector<std::uint8_t> write_format(Format format, const Picture& picture, const SauceFields& sauce,
                                       Diagnostics& diagnostics);
