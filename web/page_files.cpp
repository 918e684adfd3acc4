/*
 * Draws picture files as pixels and turns uploads into picture files, keeping no state between
 * calls. Drawing goes from read_rsn through art cells to vga_pixels. An import settles the name
 * and the format first, then reads the bytes and writes them anew, so even an uploaded .rsn is
 * encoded again rather than copied. A bad upload comes back as a message, while picture_image lets
 * FormatError reach its caller.
 */
#include "page_files.h"

#include <algorithm>

#include "picture.h"
#include "vga_pixels.h"

namespace {

CellGrid picture_cells(const Picture& shown) {
  Diagnostics unused;
  return art_cells(art_of_picture(shown, {}, unused), unused);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "; ") + line;
  return text;
}

// What follows the last slash or backslash.
std::string_view last_path_part(std::string_view name) {
  std::size_t folder_end = name.find_last_of("/\\");
  return folder_end == std::string_view::npos ? name : name.substr(folder_end + 1);
}

}  // namespace

std::vector<std::uint8_t> picture_image(std::span<const std::uint8_t> picture_file) {
  Diagnostics unused;
  return vga_pixels(picture_cells(read_rsn(picture_file, unused)), PngOptions{}, false);
}

// The grid holds no cells, only its size. The options must stay those picture_image draws with, or
// the size no longer fits its pixels.
int picture_image_width() { return png_width(CellGrid{PICTURE_COLUMNS, PICTURE_ROWS, {}}, PngOptions{}); }
int picture_image_height() { return png_height(CellGrid{PICTURE_COLUMNS, PICTURE_ROWS, {}}, PngOptions{}); }

std::string picture_file_name(std::string_view file_name) {
  std::string_view name = last_path_part(file_name);
  // Cuts at the last dot: "a.b.ans" gives "a.b", and a name with no dot stays whole, since substr
  // takes npos as its end. ".ans" leaves an empty stem.
  std::string_view stem = name.substr(0, name.rfind('.'));
  // A name beginning with a dot is hidden: the list would never show it.
  stem.remove_prefix(std::min(stem.find_first_not_of('.'), stem.size()));
  if (stem.empty()) return "";
  std::string shown(stem);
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
  // Shared by the reading and the writing, so the message below lists the warnings of both.
  Diagnostics diagnostics;
  try {
    Picture read = read_format(*format, bytes, diagnostics);
    // Set only once both steps succeed, so a refused upload leaves with empty bytes.
    imported.bytes = write_rsn(read, diagnostics);
  } catch (const FormatError& error) {
    // The reader's own words on the fault, after ours.
    imported.message = std::string("nie wgrano: plik jest uszkodzony (") + error.what() + ")";
    return imported;
  }
  bool dots_dropped = last_path_part(file_name).starts_with('.');
  if (dots_dropped || !diagnostics.warnings.empty()) {
    imported.message = "wgrano jako " + imported.name;
    if (dots_dropped) imported.message += " (bez kropek na pocz\u0105tku nazwy, kt\u00f3re ukry\u0142yby plik)";
    if (!diagnostics.warnings.empty()) imported.message += ", ze zmianami (" + joined(diagnostics.warnings) + ")";
  }
  return imported;
}
