#include "art_screen.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "code_pages.h"

namespace {

constexpr std::uint8_t BLINK = 0x80;

bool blank_code(std::uint8_t code) { return code == 0 || code == ' ' || code == 0xFF; }

bool shows_nothing(const ShownCell& cell) {
  return cell.background == 0 && (blank_code(cell.code) || cell.foreground == 0);
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string where(int column, int row) {
  return "column " + std::to_string(column) + ", row " + std::to_string(row);
}

}  // namespace

ShownCell shown_cell(std::uint8_t code, std::uint8_t attr, bool ice_colours) {
  bool high = attr & BLINK;
  return {code, attr & 0x0F, (attr >> 4 & 7) | (ice_colours && high ? 8 : 0), !ice_colours && high};
}

CodeMap identity_codes() {
  CodeMap codes;
  for (int code = 0; code < 256; ++code) codes[code] = static_cast<std::uint8_t>(code);
  return codes;
}

CodeMap codes_for_font(std::string_view font, Diagnostics& diagnostics) {
  std::string name = upper(font);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.ends_with(" 852")) return identity_codes();
  bool cp437 = name.empty() || name == "IBM VGA" || name == "IBM VGA50" || name == "IBM EGA" ||
               name == "IBM EGA43" || name.ends_with(" 437");
  if (!cp437) diagnostics.warn("font \"" + std::string(font) + "\" not known: read as code page 437");
  CodeMap codes;
  for (int code = 0; code < 256; ++code) codes[code] = cp852_from_cp437(static_cast<std::uint8_t>(code));
  return codes;
}

void ArtScreen::put(long column, long row, const ShownCell& cell) {
  columns_ = std::max(columns_, column + 1);
  rows_ = std::max(rows_, row + 1);
  if (column < PICTURE_COLUMNS && row < PICTURE_ROWS)
    cells_[column][row] = cell;
  else if (!shows_nothing(cell))
    cropped_ = true;
}

void ArtScreen::put_run(long column, long row, long width, long count, const ShownCell& cell) {
  while (count > 0) {
    long length = std::min(count, width - column);
    // Within the picture cell by cell, beyond it all at once.
    long inside = row < PICTURE_ROWS ? std::clamp(PICTURE_COLUMNS - column, 0L, length) : 0;
    for (long i = 0; i < inside; ++i) put(column + i, row, cell);
    if (length > inside) put(column + length - 1, row, cell);
    count -= length;
    column = 0;
    ++row;
  }
}

void ArtScreen::erase(long column, long row) {
  if (column < PICTURE_COLUMNS && row < PICTURE_ROWS) cells_[column][row].reset();
}

Picture ArtScreen::picture(Diagnostics& diagnostics) const {
  Picture picture;
  long on_background = 0;
  for (int column = 0; column < PICTURE_COLUMNS; ++column)
    for (int row = 0; row < PICTURE_ROWS; ++row) {
      Cell& out = picture.cells[column][row];
      const std::optional<ShownCell>& in = cells_[column][row];
      if (!in) {
        out = {CLEAR_COLOUR, CLEAR_GLYPH};
        continue;
      }
      std::uint8_t glyph = in->code;
      int foreground = in->foreground, background = in->background;
      bool blink = in->blink;
      std::uint16_t colour = static_cast<std::uint16_t>(foreground + (blink ? 16 : 0));
      if (background == 0 || glyph == CLEAR_GLYPH) {
        out = {colour, glyph};
      } else if (blank_code(glyph) || foreground == background) {
        // The cell shows its background alone: a full block of that colour.
        out = {static_cast<std::uint16_t>(background), CLEAR_GLYPH};
      } else {
        out = {colour, glyph};
        ++on_background;
      }
    }
  if (cropped_)
    diagnostics.warn("picture of " + std::to_string(columns_) + " x " + std::to_string(rows_) +
                     " cells cropped to " + std::to_string(PICTURE_COLUMNS) + " x " +
                     std::to_string(PICTURE_ROWS));
  if (on_background)
    diagnostics.warn(std::to_string(on_background) +
                     " cells on a coloured background drawn on black");
  return picture;
}

TextRows text_cells(const Picture& picture, Diagnostics& diagnostics) {
  TextRows rows;
  int wide_colours = 0, wide_glyphs = 0;
  std::string first_colour, first_glyph;
  for (int row = 1; row <= PICTURE_ROWS; ++row)
    for (int column = 1; column <= PICTURE_COLUMNS; ++column) {
      const Cell& cell = picture.at(column, row);
      std::uint8_t shown = cell.colour & 0xFF;
      // Colour words are shown by their low byte: 16 and above blink.
      rows[row - 1][column - 1] = {static_cast<std::uint8_t>(cell.glyph & 0xFF),
                                   static_cast<std::uint8_t>((shown & 0x0F) | (shown > 15 ? BLINK : 0))};
      if (cell.colour > 31 && wide_colours++ == 0)
        first_colour = " (first " + std::to_string(cell.colour) + " at " + where(column, row) + ")";
      if (cell.glyph > 255 && wide_glyphs++ == 0)
        first_glyph = " (first " + std::to_string(cell.glyph) + " at " + where(column, row) + ")";
    }
  if (wide_colours)
    diagnostics.warn(std::to_string(wide_colours) + " colour words above 31" + first_colour +
                     " written as the colour they show");
  if (wide_glyphs)
    diagnostics.warn(std::to_string(wide_glyphs) + " glyph words above 255" + first_glyph +
                     " written as the glyph they show");
  return rows;
}
