// Pictures to and from the files other programs use: every reader takes the
// bytes of a file and gives a picture, every writer the other way round. None
// of them touches the console or a file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "picture.h"

enum class Format { RSN, ANSI, XBIN, BIN, PNG, TEXT };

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

// Input a reader can't make a picture of; what() says what is wrong, e.g.
// "SAUCE record cut short".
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

// The SAUCE record's texts, as UTF-8; written in code page 852, cut to the
// record's 35, 20 and 20 bytes with a warning. date is "CCYYMMDD" (empty
// writes spaces).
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

// ANSI art: code page 852 bytes and SGR colour sequences, with a SAUCE record
// (width 53, height 22, font "IBM VGA 852", blink as blink).
Picture read_ansi(std::span<const std::uint8_t> bytes, Diagnostics& diagnostics);
std::vector<std::uint8_t> write_ansi(const Picture& picture, const SauceFields& sauce,
                                     Diagnostics& diagnostics);

// XBin: 53 x 22 with the VGA palette and the code page 852 font embedded.
Picture read_xbin(std::span<const std::uint8_t> bytes, Diagnostics& diagnostics);
std::vector<std::uint8_t> write_xbin(const Picture& picture, const SauceFields& sauce,
                                     Diagnostics& diagnostics);

// Binary text: character and attribute pairs, with a SAUCE record giving the
// width.
Picture read_bin(std::span<const std::uint8_t> bytes, Diagnostics& diagnostics);
std::vector<std::uint8_t> write_bin(const Picture& picture, const SauceFields& sauce,
                                    Diagnostics& diagnostics);

// The reader of a readable format; a FormatError for the others.
Picture read_format(Format format, std::span<const std::uint8_t> bytes, Diagnostics& diagnostics);
// The writer of RSN, ANSI, XBIN or BIN; a FormatError for the others.
std::vector<std::uint8_t> write_format(Format format, const Picture& picture,
                                       const SauceFields& sauce, Diagnostics& diagnostics);
