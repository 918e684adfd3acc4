/*
 * Gathers loose cells into a piece, and turns pieces into screen cells or a picture and a picture
 * into a piece. ArtScreen keeps the rows written in a map, notes how far down cells were wanted,
 * and piece() lays the rows out as one block at the end. For showing, art_cells and canvas_picture
 * both take a piece's codes through codes_in_code_page and its colours through vga_colours_of
 * before they build a cell. What the target cannot hold is approximated or cut, and the caller
 * hears of it through the diagnostics.
 */
#include "art_screen.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "art_edit.h"
#include "code_pages.h"
#include "cp852.h"
#include "glyph_match.h"
#include "palette.h"
#include "vga_font.h"

namespace {

// These codes are the same blocks in code pages 437 and 852, so they can be tested after a glyph
// is carried from one to the other.
constexpr std::uint8_t FULL_BLOCK = 219, LOWER_HALF_BLOCK = 220, UPPER_HALF_BLOCK = 223;

// The whole code counts here, not its low byte: glyph 288 of a font with 512 glyphs is a glyph of
// its own, not a space.
bool blank_code(std::uint16_t code) { return code == 0 || code == ' ' || code == 0xFF; }

// A cell that leaves its place black. Such cells add neither to the measured size of a picture nor
// to the rows an ArtScreen reports as cut.
bool shows_nothing(const ArtCell& cell) {
  return cell.background == 0 && (blank_code(cell.code) || cell.foreground == 0);
}

std::string upper(std::string_view text) {
  std::string out(text);
  // toupper must not be given a negative value, which a char above 127 can be, hence the cast.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string where(int column, int row) {
  return "column " + std::to_string(column) + ", row " + std::to_string(row);
}

// The console colour each colour of the piece shows as: its own palette's
// nearest VGA colours, with a warning.
std::array<int, 16> vga_colours_of(const ArtPiece& piece, Diagnostics& diagnostics) {
  std::array<int, 16> colours;
  for (int colour = 0; colour < 16; ++colour) colours[colour] = piece.palette ? nearest_vga((*piece.palette)[colour]) : colour;
  if (piece.palette) diagnostics.warn("palette differs from the VGA's: drawn in the nearest VGA colours");
  return colours;
}

// A font's glyph at 16 rows, its rows repeated or left out evenly.
GlyphRows glyph_rows(const ArtFont& font, int glyph) {
  // Whole-number division picks the source row. At height 8, rows 0 and 1 both take source row 0
  // and each row is doubled; at height 14, source rows 0 and 7 are the two repeated; at height 32
  // every second row is left out.
  GlyphRows rows;
  for (int row = 0; row < GLYPH_HEIGHT; ++row)
    rows[row] = font.rows[static_cast<std::size_t>(glyph) * font.height + row * font.height / GLYPH_HEIGHT];
  return rows;
}

// The code page's glyphs made ready for look-ups once, as they never change.
const GlyphMatcher& vga_glyphs_of(CodePage code_page) {
  // Built at the first call and kept until the program ends, so the reference handed out stays
  // valid.
  static const GlyphMatcher CP437(vga_font_437()), CP852(vga_font());
  return code_page == CodePage::CP437 ? CP437 : CP852;
}

}  // namespace

ArtCell art_cell(std::uint16_t code, std::uint8_t attr, bool ice_colours) {
  return {code, static_cast<std::uint8_t>(attr_foreground(attr)),
          static_cast<std::uint8_t>(attr_background(attr, ice_colours)), attr_blink(attr, ice_colours)};
}

std::array<std::uint32_t, 16> vga_palette() {
  std::array<std::uint32_t, 16> palette;
  for (int colour = 0; colour < 16; ++colour) palette[colour] = vga_rgb(colour);
  return palette;
}

std::uint8_t art_attr(const ArtCell& cell) {
  // A bright background and blink share the top bit, so foreground 15 on background 9, or on
  // background 1 with blink, gives 0x9F either way. Which one is meant has to be known from the
  // piece's ice_colours.
  bool high = cell.blink || cell.background > 7;
  return static_cast<std::uint8_t>((cell.foreground & 0x0F) | (cell.background & 7) << 4 | (high ? ATTR_BLINK : 0));
}

CodePage code_page_of_font(std::string_view font, Diagnostics& diagnostics) {
  // Case and trailing spaces do not count, as names may come padded.
  std::string name = upper(font);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // The space is part of the test: a name has to end in 852 as a word of its own.
  if (name.ends_with(" 852")) return CodePage::CP852;
  bool cp437 = name.empty() || name == "IBM VGA" || name == "IBM VGA50" || name == "IBM EGA" ||
               name == "IBM EGA43" || name.ends_with(" 437");
  if (!cp437) diagnostics.warn("font \"" + std::string(font) + "\" not known: read as code page 437");
  return CodePage::CP437;
}

std::string sauce_font_of(const ArtPiece& piece) {
  Diagnostics unused;
  // The name is kept if reading it would give this piece's code page again. An unknown font reads
  // as 437, so a 437 piece keeps its name and an 852 piece gets the standard one.
  if (!piece.sauce.font.empty() && code_page_of_font(piece.sauce.font, unused) == piece.code_page)
    return piece.sauce.font;
  return piece.code_page == CodePage::CP852 ? "IBM VGA 852" : "IBM VGA";
}

std::vector<std::uint8_t> codes_in_code_page(const ArtPiece& piece, Diagnostics& diagnostics) {
  std::vector<std::uint8_t> codes(piece.font ? piece.font->glyph_count : 256);
  // Each code starts as its low byte, so glyph 300 of a larger font begins as 44.
  for (std::size_t code = 0; code < codes.size(); ++code) codes[code] = static_cast<std::uint8_t>(code & 0xFF);
  if (!piece.font) return codes;
  const ArtFont& font = *piece.font;
  const VgaFont& vga = vga_font_of(piece.code_page);
  // Only the glyphs that cells show are looked up, each glyph once.
  std::vector<bool> shown(codes.size());
  for (const ArtCell& cell : piece.cells)
    if (cell.code < shown.size()) shown[cell.code] = true;
  // Glyphs with the same rows share one search for the nearest.
  std::map<GlyphRows, std::uint8_t> matched;
  int differing = 0;
  for (int glyph = 0; glyph < font.glyph_count; ++glyph) {
    GlyphRows rows = glyph_rows(font, glyph);
    // In a font of another height each glyph counts as differing, as its rows were repeated or
    // left out to fit.
    if (font.height == GLYPH_HEIGHT && rows == vga[codes[glyph]]) continue;
    ++differing;
    // A glyph that no cell shows is counted for the warning but keeps its low byte, which saves
    // the search.
    if (!shown[glyph]) continue;
    auto [at, made] = matched.try_emplace(rows);
    if (made) at->second = vga_glyphs_of(piece.code_page).nearest(rows);
    codes[glyph] = at->second;
  }
  if (differing) {
    const std::string code_page = std::to_string(static_cast<int>(piece.code_page));
    diagnostics.warn("font differs from the VGA code page " + code_page + " font in " + std::to_string(differing) +
                     " glyphs: drawn as the nearest code page " + code_page + " glyphs");
  }
  return codes;
}

CellGrid art_cells(const ArtPiece& piece, Diagnostics& diagnostics) {
  std::vector<std::uint8_t> codes = codes_in_code_page(piece, diagnostics);
  std::array<int, 16> colours = vga_colours_of(piece, diagnostics);
  CellGrid grid{piece.columns, piece.rows, {}, piece.ice_colours};
  grid.cells.reserve(piece.cells.size());
  // Each cell is a copy, so the piece keeps its own codes and colours. The attribute is packed
  // last, from the colours already matched to the VGA's.
  for (ArtCell cell : piece.cells) {
    cell.code = codes[cell.code];
    cell.foreground = static_cast<std::uint8_t>(colours[cell.foreground]);
    cell.background = static_cast<std::uint8_t>(colours[cell.background]);
    grid.cells.push_back(cell_look(cell));
  }
  return grid;
}

// columns must be above 0, as the cell limit is divided by it. The stricter of the two limits sets
// the rows, so a wide screen may hold fewer.
ArtScreen::ArtScreen(long columns)
    : columns_(columns), max_rows_(std::min<long>(ART_MAX_ROWS, ART_MAX_CELLS / columns)) {}

ArtScreen::Row& ArtScreen::row_cells(long row) {
  if (row != last_row_) {
    auto [at, made] = written_.try_emplace(row);
    if (made) at->second.assign(static_cast<std::size_t>(columns_), BLANK_ART_CELL);
    last_row_ = row;
    // The pointer stays good while other rows are added, as an unordered_map does not move its
    // elements when it grows.
    last_ = &at->second;
  }
  return *last_;
}

void ArtScreen::put(long column, long row, const ArtCell& cell) {
  // A row past the limit is not stored, only noted for piece() to warn of. Cells that show nothing
  // are not noted, so blank space far down causes no warning.
  if (row >= max_rows_) {
    if (!shows_nothing(cell)) rows_wanted_ = std::max(rows_wanted_, row + 1);
    return;
  }
  extend_to(row + 1);
  row_cells(row)[static_cast<std::size_t>(column)] = cell;
}

void ArtScreen::put_run(long column, long row, long count, const ArtCell& cell) {
  // Within the rows kept cell by cell, beyond them all at once.
  while (count > 0 && row < max_rows_) {
    put(column, row, cell);
    --count;
    if (++column == columns_) column = 0, ++row;
  }
  // Past the limit put only notes the row, so one call for the last row reached stands for the
  // rest. From column 70 of 80, 20 cells end one row further down: (70 + 20 - 1) / 80 = 1.
  if (count > 0) put(0, row + (column + count - 1) / columns_, cell);
}

// The height can grow up to the limit but not shrink here, so cells may be put in any order of
// rows.
void ArtScreen::extend_to(long rows) { rows_ = std::max(rows_, std::min(rows, max_rows_)); }

void ArtScreen::erase(long row, long from, long to) {
  auto written = written_.find(row);
  // A row never written is blank already and needs no memory. Erasing leaves rows_ alone, so an
  // emptied row still counts towards the height.
  if (written == written_.end()) return;
  std::fill(written->second.begin() + from, written->second.begin() + to, BLANK_ART_CELL);
}

void ArtScreen::clear() {
  written_.clear();
  // The remembered row lay in the map just emptied, so it must be forgotten with it.
  last_row_ = -1;
  last_ = nullptr;
  rows_ = rows_wanted_ = 0;
}

ArtPiece ArtScreen::piece(const char* what, Diagnostics& diagnostics) && {
  // Blank cells put within the limit are enough to pass, as put raises rows_ for them too.
  if (rows_ == 0 && rows_wanted_ == 0) throw FormatError(std::string(what) + " without a single cell");
  // rows_wanted_ is 0 or above the limit, so once set it means that something was cut. The piece
  // then takes the full height allowed, even if the rows kept end sooner, and so agrees with the
  // warning.
  if (rows_wanted_ > rows_) {
    extend_to(rows_wanted_);
    diagnostics.warn("art of " + std::to_string(columns_) + " x " + std::to_string(rows_wanted_) +
                     " cells cut to its first " + std::to_string(max_rows_) + " rows");
  }
  ArtPiece piece;
  piece.columns = static_cast<int>(columns_);
  piece.rows = static_cast<int>(rows_);
  // Rows never written are not in the map and stay blank from here. The map has no order, but each
  // row is copied to its own place.
  piece.cells.assign(static_cast<std::size_t>(rows_ * columns_), BLANK_ART_CELL);
  for (const auto& [row, cells] : written_)
    std::copy(cells.begin(), cells.end(), piece.cells.begin() + row * columns_);
  return piece;
}

Picture canvas_picture(const ArtPiece& piece, Diagnostics& diagnostics) {
  std::vector<std::uint8_t> codes = codes_in_code_page(piece, diagnostics);
  std::array<int, 16> colours = vga_colours_of(piece, diagnostics);
  Picture picture;
  // Cells that the piece does not reach keep this clear value.
  for (auto& column : picture.cells)
    for (Cell& cell : column) cell = {CLEAR_COLOUR, CLEAR_GLYPH};
  long on_background = 0;
  int shown_columns = 0, shown_rows = 0;
  for (int row = 0; row < piece.rows; ++row)
    for (int column = 0; column < piece.columns; ++column) {
      const ArtCell& in = piece.at(column, row);
      // Measured before the places outside the picture are skipped, so the warnings go by what
      // shows in the whole piece; an empty margin that is cut off gives none.
      if (!shows_nothing(in)) {
        shown_columns = std::max(shown_columns, column + 1);
        shown_rows = std::max(shown_rows, row + 1);
      }
      if (column >= PICTURE_COLUMNS || row >= PICTURE_ROWS) continue;
      std::uint8_t glyph = codes[in.code];
      // The tests for blanks and blocks below go by the code page 852 glyph, so this has to come
      // first.
      if (piece.code_page == CodePage::CP437) glyph = cp852_from_cp437(glyph);
      const int foreground = colours[in.foreground], background = colours[in.background];
      // Blink is 16 added to the colour: 12 blinking is 28.
      const auto colour = static_cast<std::uint16_t>(foreground + (in.blink ? 16 : 0));
      Cell& out = picture.cells[column][row];
      // A black upper half, 223, on background 4 leaves the lower half in colour 4, so it can be
      // drawn as 220 in colour 4 and nothing is lost.
      bool half_block = glyph == UPPER_HALF_BLOCK || glyph == LOWER_HALF_BLOCK;
      // A picture's cell has one colour and no background. Nothing is lost where the background is
      // black or a full block covers it.
      if (background == 0 || glyph == FULL_BLOCK) {
        out = {colour, glyph};
      } else if (blank_code(glyph) || foreground == background) {
        // The cell shows its background alone: a full block of that colour.
        out = {static_cast<std::uint16_t>(background), FULL_BLOCK};
      } else if (half_block && foreground == 0 && !in.blink) {
        // Black on the background is the background's half the other way up.
        out = {static_cast<std::uint16_t>(background),
               glyph == UPPER_HALF_BLOCK ? LOWER_HALF_BLOCK : UPPER_HALF_BLOCK};
      } else {
        // The background has no place in the cell and is dropped, which the count reports.
        out = {colour, glyph};
        ++on_background;
      }
    }
  const bool wide = shown_columns > PICTURE_COLUMNS, tall = shown_rows > PICTURE_ROWS;
  const std::string size = "picture of " + std::to_string(shown_columns) + " x " + std::to_string(shown_rows) + " cells";
  if (wide && tall)
    diagnostics.warn(size + " cropped to " + std::to_string(PICTURE_COLUMNS) + " x " + std::to_string(PICTURE_ROWS));
  else if (wide)
    diagnostics.warn(size + " cut to its first " + std::to_string(PICTURE_COLUMNS) + " columns");
  else if (tall)
    diagnostics.warn(size + " cut to its first " + std::to_string(PICTURE_ROWS) + " rows");
  if (on_background)
    diagnostics.warn(std::to_string(on_background) + " cells on a coloured background drawn on black");
  return picture;
}

std::string sauce_text(CodePage code_page, const std::string& utf8) {
  // Below 128 both code pages have the same characters, but above it a code may stand for another
  // one in 437, so those become question marks.
  std::string text = utf8_to_cp852(utf8);
  if (code_page == CodePage::CP437)
    for (char& c : text)
      if (static_cast<unsigned char>(c) >= 128) c = '?';
  return text;
}

ArtPiece art_of_picture(const Picture& picture, const SauceFields& fields, Diagnostics& diagnostics) {
  ArtPiece piece;
  piece.columns = PICTURE_COLUMNS;
  piece.rows = PICTURE_ROWS;
  piece.code_page = CodePage::CP852;
  int wide_colours = 0, wide_glyphs = 0;
  std::string first_colour, first_glyph;
  // A picture counts its places from 1. The cells are added row after row, the order in which a
  // piece holds them.
  for (int row = 1; row <= PICTURE_ROWS; ++row)
    for (int column = 1; column <= PICTURE_COLUMNS; ++column) {
      const Cell& cell = picture.at(column, row);
      // Colour words are shown by their low byte: 16 and above blink.
      std::uint8_t shown = cell.colour & 0xFF;
      // Colour word 28 becomes foreground 12 with blink; 300 has the low byte 44 and gives the
      // same.
      piece.cells.push_back({static_cast<std::uint16_t>(cell.glyph & 0xFF), static_cast<std::uint8_t>(shown & 0x0F), 0,
                             shown > 15});
      // The count goes up for each word that is too large, but the place is noted for the first
      // alone, so one warning covers them all.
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
  // The code page is set by now, and sauce_text goes by it: with 852 the accented letters stay.
  piece.sauce.title = sauce_text(piece.code_page, fields.title);
  piece.sauce.author = sauce_text(piece.code_page, fields.author);
  piece.sauce.group = sauce_text(piece.code_page, fields.group);
  piece.sauce.date = fields.date;
  return piece;
}
