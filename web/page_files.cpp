/*
 * Turns names and file bytes handed over in memory into a picture's image, a name to keep it
 * under, an imported picture or a link's checksum. The functions open no file and keep no state
 * between calls. import_picture takes its name from picture_file_name, where an empty result means
 * that no usable name is left, and reports a refusal by a message with no bytes.
 */
#include "page_files.h"

#include <algorithm>
#include <cstdio>

#include "picture.h"
#include "vga_pixels.h"

namespace {

CellGrid picture_cells(const Picture& shown) {
  Diagnostics unused;
  return art_cells(art_of_picture(shown, {}, unused), unused);
}

// What follows the last slash or backslash.
std::string_view last_path_part(std::string_view name) {
  // Either separator counts, so "a\b/c.ans" gives "c.ans".
  std::size_t folder_end = name.find_last_of("/\\");
  return folder_end == std::string_view::npos ? name : name.substr(folder_end + 1);
}

}  // namespace

std::vector<std::uint8_t> picture_image(std::span<const std::uint8_t> picture_file) {
  Diagnostics unused;
  // Nothing is caught here: what read_rsn throws reaches the caller.
  return vga_pixels(picture_cells(read_rsn(picture_file, unused)), PngOptions{}, false);
}

// Uses the same PngOptions as picture_image, and the two must change together for the sizes to
// match the image.
int picture_image_width() { return png_width(CellGrid{PICTURE_COLUMNS, PICTURE_ROWS, {}}, PngOptions{}); }
int picture_image_height() { return png_height(CellGrid{PICTURE_COLUMNS, PICTURE_ROWS, {}}, PngOptions{}); }

std::string picture_file_name(std::string_view file_name) {
  std::string_view name = last_path_part(file_name);
  // Only the last extension goes: "..old.v2.ans" becomes "old.v2", while ".ans" and "..." leave
  // nothing.
  std::string_view stem = name.substr(0, name.rfind('.'));
  // A name beginning with a dot is hidden: the list would never show it.
  stem.remove_prefix(std::min(stem.find_first_not_of('.'), stem.size()));
  if (stem.empty()) return "";
  std::string shown(stem);
  // The cast keeps bytes from 0x80 up, as in UTF-8 letters, from comparing as negative and being
  // replaced.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  return shown + PICTURE_EXTENSION;
}

ImportedPicture import_picture(std::string_view file_name, std::span<const std::uint8_t> bytes) {
  ImportedPicture imported{picture_file_name(file_name), {}, ""};
  std::optional<Format> format = format_from_extension(file_name);
  if (!format || !format_readable(*format)) {
    imported.message = "nie wgrano: to nie jest rysunek (.rsn) ani grafika ANSI (.ans, .xb, .bin)";
    return imported;
  }
  if (imported.name.empty()) {
    imported.message = "nie wgrano: nazwa pliku nie ma nic poza kropkami i rozszerzeniem";
    return imported;
  }
  // Counts bytes, not letters, with the new extension included.
  if (imported.name.size() > LONGEST_NAME_BYTES) {
    imported.message = "nie wgrano: nazwa by\u0142aby d\u0142u\u017csza ni\u017c " + std::to_string(LONGEST_NAME_BYTES) +
                       " bajt\u00f3w, a tak d\u0142ugich nazw nie przyjmuje folder na dysku";
    return imported;
  }
  Diagnostics diagnostics;
  try {
    Picture read = read_format(*format, bytes, diagnostics);
    // Reading and writing share one Diagnostics, so the warnings of both reach the message. The
    // bytes are set only once both succeed.
    imported.bytes = write_rsn(read, diagnostics);
  } catch (const FormatError&) {
    imported.message = "nie wgrano: plik jest uszkodzony albo nie jest w formacie, kt\u00f3ry nazywa jego rozszerzenie";
    return imported;
  }
  // The finished name no longer tells whether dots were dropped, so the given one is looked at
  // again. Without dots or warnings the message stays empty.
  bool dots_dropped = last_path_part(file_name).starts_with('.');
  if (dots_dropped || !diagnostics.warnings.empty()) {
    imported.message = "wgrano jako " + imported.name;
    if (dots_dropped) imported.message += " (bez kropek na pocz\u0105tku nazwy, kt\u00f3re ukry\u0142yby plik)";
    if (!diagnostics.warnings.empty())
      imported.message += ", ze zmianami (" + std::to_string(diagnostics.warnings.size()) +
                          "): czego rysunek nie pomie\u015bci (53 \u00d7 22 kom\u00f3rki, czarne t\u0142o), pomini\u0119to lub zmieniono";
  }
  return imported;
}

std::string link_checksum(std::string_view name, std::span<const std::uint8_t> picture_file) {
  // The CRC-32 of zlib and PNG (reflected, polynomial 0xEDB88320), bit by
  // bit: the page's module has no zlib, and a link is a few kilobytes.
  std::uint32_t crc = 0xFFFFFFFFU;
  auto add = [&crc](std::uint8_t byte) {
    crc ^= byte;
    // The subtraction makes a mask of all ones when the low bit is set and of zeros otherwise, so
    // the polynomial applies only then.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  };
  for (char c : name) add(static_cast<std::uint8_t>(c));
  // The zero byte marks where the name ends: without it "ab" with "c" and "a" with "bc" would give
  // the same sum.
  add(0);
  for (std::uint8_t byte : picture_file) add(byte);
  // Eight digits, leading zeros kept, and the terminating zero.
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(~crc));
  return hex;
}
