#include "page_files.h"

#include "picture.h"
#include "vga_pixels.h"

namespace {

CellGrid picture_cells(const Picture& shown) {
  Diagnostics unused;
  return art_cells(art_of_picture(shown, {}, unused), unused);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

std::vector<std::uint8_t> picture_image(std::span<const std::uint8_t> picture_file) {
  Diagnostics unused;
  return vga_pixels(picture_cells(read_rsn(picture_file, unused)), PngOptions{}, false);
}

int picture_image_width() { return png_width(CellGrid{PICTURE_COLUMNS, PICTURE_ROWS, {}}, PngOptions{}); }
int picture_image_height() { return png_height(CellGrid{PICTURE_COLUMNS, PICTURE_ROWS, {}}, PngOptions{}); }

ImportedPicture import_picture(std::string_view file_name, std::span<const std::uint8_t> bytes) {
  std::string_view stem = file_name.substr(0, file_name.rfind('.'));
  ImportedPicture imported{std::string(stem) + PICTURE_EXTENSION, {}, ""};
  std::optional<Format> format = format_from_extension(file_name);
  if (!format || !format_readable(*format)) {
    imported.message = "neither a picture file (.rsn) nor ANSI art (.ans, .xb, .bin)";
    return imported;
  }
  try {
    Diagnostics diagnostics;
    Picture read = read_format(*format, bytes, diagnostics);
    imported.bytes = write_rsn(read, diagnostics);
    imported.message = joined(diagnostics.warnings);
  } catch (const FormatError& error) {
    imported.message = error.what();
  }
  return imported;
}
