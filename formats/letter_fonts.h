// Big letters: text written in a font whose letters are made of cells. Two
// kinds are read: FIGlet and TOIlet fonts (.flf, .tlf: each letter rows of
// characters, drawn in the writer's colours), and TheDraw's fonts (.tdf: a
// file of several fonts, block fonts drawn in the writer's colours and colour
// fonts that bring their own). Nothing here touches a file or the console.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "art.h"

// One cell of a letter: a code of the piece's code page, in the font's own
// attribute where it has one, else in the writer's colours.
struct LetterCell {
  std::uint8_t code = ' ';
  std::optional<std::uint8_t> attr;
  bool operator==(const LetterCell&) const = default;
};

// A letter: `width` columns of the font's height, row by row; an empty cell
// is transparent and leaves what is under it.
struct Letter {
  int width = 0;
  std::vector<std::optional<LetterCell>> cells;
  bool operator==(const Letter&) const = default;
};

struct LetterFont {
  std::string name;
  int height = 0;
  int spacing = 0;  // blank columns between letters
  // FIGlet's letters move together until they touch; TheDraw's stand apart.
  bool kerned = false;
  std::map<char32_t, Letter> letters;
};

// A FIGlet (.flf) or TOIlet (.tlf, UTF-8, plain or in a zip archive where the
// build can inflate one) font, its characters put in the code page ('?' for
// what it lacks). A FormatError says what is wrong.
LetterFont read_figlet_font(std::span<const std::uint8_t> bytes, CodePage code_page);
// The fonts of a TheDraw font file (block and colour fonts; an outline font
// is a FormatError naming it).
std::vector<LetterFont> read_thedraw_fonts(std::span<const std::uint8_t> bytes);

// The text in the font: `rows` x `columns` cells, row by row, empty where the
// letters leave the cell transparent. A character the font lacks is left out.
struct LetterBlock {
  int columns = 0, rows = 0;
  std::vector<std::optional<LetterCell>> cells;
};
LetterBlock write_in_letters(const LetterFont& font, std::u32string_view text);

// The cells of a letter block in the writer's colours, for a piece.
ArtCell letter_art_cell(const LetterCell& cell, int foreground, int background, bool ice_colours);

// A zip archive's first member, inflated; nothing for bytes that are no zip
// archive. Only where the build has zlib (not in the page).
std::optional<std::vector<std::uint8_t>> unzipped_first_member(std::span<const std::uint8_t> bytes);
