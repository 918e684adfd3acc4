/*
 * Turns font files into letters of filled and transparent cells, and sets text in them. The FIGlet
 * reader unpacks a zip archive first, then takes letters in file order: a fixed set, then letters
 * with a code tag each. The TheDraw reader walks font after font and finds each letter by an
 * offset. Both leave every letter with exactly its width times the font's height in cells, row by
 * row, and write_in_letters indexes them on that promise without a check. letter_art_cell then
 * settles the colours of a cell so laid out.
 */
#include "letter_fonts.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "cp852.h"

namespace {

constexpr int LARGEST_LETTER_HEIGHT = 64;

// The characters every FIGlet font has, in the order it has them.
std::vector<char32_t> figlet_required_characters() {
  std::vector<char32_t> characters;
  for (char32_t c = 32; c <= 126; ++c) characters.push_back(c);
  // The file gives no codes for these seven, so their order here decides which rows become which
  // letter: 223 comes last although its number is not the highest.
  for (char32_t c : {196, 214, 220, 228, 246, 252, 223}) characters.push_back(c);
  return characters;
}
// The codes 32 to 126. A font that ends after these is accepted without the seven that follow; one
// with fewer is an error.
constexpr std::size_t FIGLET_ASCII_LETTERS = 95;

// The lines are views into text, which must outlive them. A newline at the very end adds no empty
// line, while an empty line in between is kept, since rows are found by counting lines.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Without this the last line would repeat for ever: npos + 1 wraps to 0 and nothing would be
    // removed.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A line's characters: UTF-8 in a TOIlet font, one byte each (ISO 8859-1) in
// a FIGlet font.
std::u32string characters_of(std::string_view line, bool utf8) {
  std::u32string out;
  for (std::size_t at = 0; at < line.size();) {
    char32_t c = static_cast<unsigned char>(line[at]);
    std::size_t length = 1;
    if (utf8) {
      // At least one byte is passed over even when nothing decodes, so that the loop moves on.
      length = std::max<std::size_t>(1, decode_utf8(line, at, c));
      if (c == UTF8_INVALID) c = '?';
    }
    out.push_back(c);
    at += length;
  }
  return out;
}

// Reads numbers parted by spaces up to the first thing that is not one, or does not fit a long;
// what was read before it is kept, and the caller checks that there are enough.
std::vector<long> numbers_of(std::string_view text) {
  std::vector<long> numbers;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    while (at < end && *at == ' ') ++at;
    long number = 0;
    auto [next, error] = std::from_chars(at, end, number);
    if (error != std::errc()) break;
    numbers.push_back(number);
    at = next;
  }
  return numbers;
}

// A code tag: decimal, 0x hexadecimal or 0 octal, as FIGlet writes them.
std::optional<long> code_tag(std::string_view line) {
  // A copy, because strtol needs a terminated string and a view into the file has no end of its
  // own.
  std::string first(line.substr(0, line.find(' ')));
  if (first.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  long code = std::strtol(first.c_str(), &end, 0);
  // The whole first word must be a number: "196", "0xC4" and "0304" all give 196, while "196x" is
  // no tag. A negative number does pass, and the caller leaves its letter out.
  if (errno != 0 || *end != '\0') return std::nullopt;
  return code;
}

// Strips the end marks, takes the longest row as the width and fills shorter rows up with
// transparent cells. The rows "ab@" and "c@@" make a letter two columns wide whose last cell is
// transparent.
Letter figlet_letter(std::span<const std::string_view> rows, char32_t hardblank, bool utf8, CodePage code_page) {
  std::vector<std::u32string> lines;
  for (std::string_view row : rows) {
    std::u32string line = characters_of(row, utf8);
    // The end mark is the line's last character, doubled on the last row;
    // spaces and a CR after it are no part of the letter.
    while (!line.empty() && (line.back() == U' ' || line.back() == U'\r' || line.back() == U'\t')) line.pop_back();
    if (!line.empty()) {
      // Each row is measured by its own last character, so the mark need not be known beforehand.
      const char32_t mark = line.back();
      while (!line.empty() && line.back() == mark) line.pop_back();
    }
    lines.push_back(std::move(line));
  }
  Letter letter;
  for (const std::u32string& line : lines) letter.width = std::max(letter.width, static_cast<int>(line.size()));
  for (const std::u32string& line : lines)
    for (int column = 0; column < letter.width; ++column) {
      const char32_t c = column < static_cast<int>(line.size()) ? line[column] : U' ';
      if (c == U' ') {
        letter.cells.emplace_back();
      } else {
        // A hard blank becomes a filled cell holding a space: it covers what is under it and keeps
        // the next letter off when letters are moved together. A plain space does neither.
        const int code = c == hardblank ? ' ' : code_page_code(code_page, c);
        letter.cells.push_back(LetterCell{static_cast<std::uint8_t>(code < 0 ? '?' : code), std::nullopt});
      }
    }
  return letter;
}

// The low byte comes first: 0x34, 0x12 is 0x1234. The caller makes sure that both bytes exist.
std::uint16_t word_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// A TheDraw letter at `at` of the font's block: its width and height, then its
// cells (a code, and in a colour font its attribute) to a 0, 13 ending a row.
Letter thedraw_letter(std::span<const std::uint8_t> block, std::size_t at, bool coloured, int& height) {
  if (at + 2 > block.size()) throw FormatError("a letter lies beyond its font");
  Letter letter;
  letter.width = block[at];
  height = block[at + 1];
  if (height > LARGEST_LETTER_HEIGHT) throw FormatError("a letter is taller than 64 rows");
  // All cells start transparent, so rows that end early, or are missing, need no filling up.
  letter.cells.assign(static_cast<std::size_t>(letter.width) * height, std::nullopt);
  int column = 0, row = 0;
  for (at += 2;; ++at) {
    if (at >= block.size()) throw FormatError("a letter is cut short");
    const std::uint8_t code = block[at];
    if (code == 0) break;
    if (code == 13) {
      column = 0;
      ++row;
      continue;
    }
    LetterCell cell{code, std::nullopt};
    if (coloured) {
      // The attribute is read here, past the tests for 0 and 13, so both values can stand as
      // colours without ending the letter or the row.
      if (++at >= block.size()) throw FormatError("a letter is cut short");
      cell.attr = block[at];
    }
    // Cells beyond the stated width or height are dropped but still read, which keeps codes and
    // attributes in step up to the closing 0.
    if (column < letter.width && row < height)
      letter.cells[static_cast<std::size_t>(row) * letter.width + column] = cell;
    ++column;
  }
  return letter;
}

constexpr std::string_view THEDRAW_ID = "\x13TheDraw FONTS file\x1A";
constexpr std::uint8_t FONT_START[] = {0x55, 0xAA, 0x00, 0xFF};
// From the start of a font: the four bytes of FONT_START, the name's length at 4, up to 12 bytes
// of name from 5, the kind at 21, the spacing at 22 and the block's size at 23. The table of
// letter offsets follows, two bytes for each of the 94 letters.
constexpr std::size_t FONT_HEADER_BYTES = 25;
constexpr int THEDRAW_LETTERS = 94;  // '!' to '~'
constexpr int THEDRAW_SPACE_WIDTH = 3;

}  // namespace

LetterFont read_figlet_font(std::span<const std::uint8_t> bytes, CodePage code_page) {
  std::optional<std::vector<std::uint8_t>> inflated = unzipped_first_member(bytes);
  // From here on bytes, and the text and lines made from it, may point into inflated, which
  // therefore has to live until the function returns. The letters hold codes of their own and do
  // not depend on it.
  if (inflated) bytes = *inflated;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const bool utf8 = text.starts_with("tlf2a");
  if (!utf8 && !text.starts_with("flf2a")) throw FormatError("not a FIGlet or TOIlet font");
  std::vector<std::string_view> lines = lines_of(text);
  std::string_view header = lines.front().substr(5);
  char32_t hardblank = 0;
  std::size_t hardblank_length = utf8 ? decode_utf8(header, 0, hardblank) : (hardblank = static_cast<unsigned char>(header[0]), 1);
  if (header.empty() || hardblank_length == 0) throw FormatError("the font's header has no hard blank");
  std::vector<long> numbers = numbers_of(header.substr(hardblank_length));
  // Only the first number, the height, and the fifth, the count of comment lines, are used, but
  // the fifth can't be found without those between.
  if (numbers.size() < 5) throw FormatError("the font's header is cut short");
  LetterFont font;
  font.height = static_cast<int>(numbers[0]);
  font.kerned = true;
  const long comment_lines = numbers[4];
  if (font.height < 1 || font.height > LARGEST_LETTER_HEIGHT) throw FormatError("the font's height is not 1-64");
  if (comment_lines < 0 || static_cast<std::size_t>(comment_lines) >= lines.size())
    throw FormatError("the font's comments leave no letters");
  std::size_t at = 1 + comment_lines;
  const auto letter_rows = [&](std::size_t first) {
    // No check here: callers first see to it that a whole letter's rows are left.
    return std::span<const std::string_view>(lines).subspan(first, font.height);
  };
  for (char32_t c : figlet_required_characters()) {
    if (at + font.height > lines.size()) {
      if (font.letters.size() < FIGLET_ASCII_LETTERS) throw FormatError("the font is cut short");
      return font;
    }
    font.letters[c] = figlet_letter(letter_rows(at), hardblank, utf8, code_page);
    at += font.height;
  }
  while (at + 1 + font.height <= lines.size()) {
    std::optional<long> code = code_tag(lines[at]);
    if (!code) break;
    // A code outside Unicode's range loses its letter, yet its rows are passed over below, or the
    // next tag would be looked for among them. A code that occurs again replaces the earlier
    // letter, even one of the fixed set.
    if (*code >= 0 && *code <= 0x10FFFF)
      font.letters[static_cast<char32_t>(*code)] = figlet_letter(letter_rows(at + 1), hardblank, utf8, code_page);
    at += 1 + font.height;
  }
  return font;
}

std::vector<LetterFont> read_thedraw_fonts(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < THEDRAW_ID.size() || std::memcmp(bytes.data(), THEDRAW_ID.data(), THEDRAW_ID.size()) != 0)
    throw FormatError("not a TheDraw font file");
  std::vector<LetterFont> fonts;
  std::size_t at = THEDRAW_ID.size();
  // Anything but another start mark ends the list, so bytes after the last font are ignored.
  while (at + sizeof FONT_START <= bytes.size() && std::memcmp(bytes.data() + at, FONT_START, sizeof FONT_START) == 0) {
    const std::size_t offsets = at + FONT_HEADER_BYTES;
    const std::size_t block_start = offsets + 2 * THEDRAW_LETTERS;
    if (block_start > bytes.size()) throw FormatError("a font's header is cut short");
    LetterFont font;
    const std::size_t name_length = std::min<std::size_t>(bytes[at + 4], 12);
    font.name.assign(reinterpret_cast<const char*>(bytes.data() + at + 5), name_length);
    const int type = bytes[at + 21];
    font.spacing = bytes[at + 22];
    const std::size_t block_size = word_at(bytes, at + 23);
    if (type == 0) throw FormatError("\"" + font.name + "\" is an outline font, which is not read");
    if (type > 2) throw FormatError("\"" + font.name + "\" is of an unknown kind");
    if (block_start + block_size > bytes.size()) throw FormatError("\"" + font.name + "\" is cut short");
    // Letter offsets count from the block's start, and the span ends with the block, so a bad
    // offset can't reach into the next font.
    std::span<const std::uint8_t> block = bytes.subspan(block_start, block_size);
    for (int letter = 0; letter < THEDRAW_LETTERS; ++letter) {
      const std::uint16_t offset = word_at(bytes, offsets + 2 * letter);
      // 0xFFFF marks a character the font does not have.
      if (offset == 0xFFFF) continue;
      int height = 0;
      font.letters[static_cast<char32_t>('!' + letter)] = thedraw_letter(block, offset, type == 2, height);
      // The tallest letter sets the font's height, known only after the last one; hence the second
      // pass below, where a letter 5 wide and 3 high in a font 4 high grows from 15 to 20 cells.
      font.height = std::max(font.height, height);
    }
    // A letter shorter than the font stands on its top rows, the rest transparent.
    for (auto& [c, letter] : font.letters)
      letter.cells.resize(static_cast<std::size_t>(letter.width) * font.height, std::nullopt);
    // The offset table begins at '!', so the space is made here, from transparent cells.
    if (!font.letters.contains(U' '))
      font.letters[U' '] = {THEDRAW_SPACE_WIDTH,
                            std::vector<std::optional<LetterCell>>(THEDRAW_SPACE_WIDTH * font.height)};
    fonts.push_back(std::move(font));
    at = block_start + block_size;
  }
  if (fonts.empty()) throw FormatError("the file holds no font");
  return fonts;
}

// Every row is widened with each letter, so all have the same length and the first one's tells how
// far the text has come.
LetterBlock write_in_letters(const LetterFont& font, std::u32string_view text) {
  LetterBlock block{0, font.height, {}};
  std::vector<std::vector<std::optional<LetterCell>>> rows(font.height);
  for (char32_t c : text) {
    auto found = font.letters.find(c);
    if (found == font.letters.end()) continue;
    const Letter& letter = found->second;
    int start = static_cast<int>(rows.empty() ? 0 : rows[0].size());
    if (start > 0) start += font.spacing;
    // For each row, the transparent cells at the end of the text and at the start of the letter
    // are added up; the smallest sum is the shift. Sums of 3, 1 and 2 move the letter one column
    // left. It is never moved by more than its own width, nor past column 0.
    if (font.kerned && start > 0) {
      // As far left as it goes without a cell of it over a cell already written.
      int shift = letter.width;
      for (int row = 0; row < font.height; ++row) {
        int trailing = 0;
        while (trailing < static_cast<int>(rows[row].size()) && !rows[row][rows[row].size() - 1 - trailing]) ++trailing;
        int leading = 0;
        while (leading < letter.width && !letter.cells[static_cast<std::size_t>(row) * letter.width + leading]) ++leading;
        shift = std::min(shift, trailing + leading);
      }
      start -= std::min(shift, start);
    }
    for (int row = 0; row < font.height; ++row) {
      rows[row].resize(std::max<std::size_t>(rows[row].size(), start + letter.width));
      // Only filled cells are written: a letter moved left may overlap the one before, whose cells
      // have to show through its transparent ones.
      for (int column = 0; column < letter.width; ++column)
        if (const auto& cell = letter.cells[static_cast<std::size_t>(row) * letter.width + column])
          rows[row][start + column] = cell;
    }
  }
  for (const auto& row : rows) block.columns = std::max(block.columns, static_cast<int>(row.size()));
  for (auto& row : rows) {
    row.resize(block.columns);
    block.cells.insert(block.cells.end(), row.begin(), row.end());
  }
  return block;
}

// A cell without an attribute takes the writer's colours and never blinks. Otherwise bit 7 is
// either part of the background or blink: 0x9E is foreground 14 on background 9 with iCE colours,
// and 14 on 1, blinking, without.
ArtCell letter_art_cell(const LetterCell& cell, int foreground, int background, bool ice_colours) {
  if (!cell.attr) return {cell.code, static_cast<std::uint8_t>(foreground), static_cast<std::uint8_t>(background), false};
  const std::uint8_t attr = *cell.attr;
  const bool high = (attr & 0x80) != 0;
  return {cell.code, static_cast<std::uint8_t>(attr & 0x0F),
          static_cast<std::uint8_t>(ice_colours ? attr >> 4 : (attr >> 4) & 0x07), !ice_colours && high};
}

#ifdef BAZGR_HAS_ZLIB
#include <zlib.h>

// Nothing is returned only when the bytes do not start as a zip archive; once they do, whatever
// goes wrong is a FormatError.
std::optional<std::vector<std::uint8_t>> unzipped_first_member(std::span<const std::uint8_t> bytes) {
  constexpr std::uint8_t LOCAL_HEADER[] = {'P', 'K', 3, 4};
  constexpr std::size_t LOCAL_HEADER_BYTES = 30;
  constexpr std::size_t LARGEST_MEMBER = 16 << 20;
  if (bytes.size() < LOCAL_HEADER_BYTES || std::memcmp(bytes.data(), LOCAL_HEADER, sizeof LOCAL_HEADER) != 0)
    return std::nullopt;
  const int method = word_at(bytes, 8);
  // The name and an extra field, whose lengths stand at 26 and 28, lie between the fixed header
  // and the data: with a name of 8 bytes and no extra field the data starts at 38.
  const std::size_t data = LOCAL_HEADER_BYTES + word_at(bytes, 26) + word_at(bytes, 28);
  if (data > bytes.size()) throw FormatError("the zip archive is cut short");
  std::span<const std::uint8_t> packed = bytes.subspan(data);
  if (method == 0) {
    // Stored: its size may be left to a record after it, so it is read to a
    // font's own end, which the font's reader finds.
    return std::vector<std::uint8_t>(packed.begin(), packed.end());
  }
  if (method != 8) throw FormatError("the zip archive's member is packed in a way that is not read");
  // The sizes may stand in a later record (or be zip64's): the raw deflate
  // stream says itself where it ends.
  z_stream stream{};
  // Negative window bits tell zlib to expect raw deflate data, without a zlib header or checksum,
  // as zip archives hold it.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw FormatError("the zip archive could not be unpacked");
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[16384];
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(packed.size(), std::numeric_limits<uInt>::max()));
  int status = Z_OK;
  // Input that runs out before the stream's end makes inflate return an error rather than Z_OK, so
  // a cut archive leaves the loop too.
  while (status == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    // A small archive can unpack to a huge size; beyond 16 MiB any error status will do to end the
    // loop and reach the throw below.
    if (out.size() > LARGEST_MEMBER) status = Z_MEM_ERROR;
  }
  // Called before the status is looked at, so that zlib's memory is freed on failure as well.
  inflateEnd(&stream);
  if (status != Z_STREAM_END) throw FormatError("the zip archive's member is damaged");
  return out;
}
#else
// The page's build has no zlib: a zipped font is read as what it is, no font.
std::optional<std::vector<std::uint8_t>> unzipped_first_member(std::span<const std::uint8_t>) { return std::nullopt; }
#endif
