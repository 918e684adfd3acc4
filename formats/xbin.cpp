// XBin: a header with the size, then optionally a palette and a font, then
// the code and attribute cells, optionally in runs.
#include <algorithm>
#include <string>

#include "art_screen.h"
#include "formats.h"
#include "sauce.h"
#include "vga_font.h"

namespace {

// The reader finds the width right behind these five bytes, at offset 5.
constexpr std::uint8_t XBIN_ID[] = {'X', 'B', 'I', 'N', 0x1A};
constexpr std::size_t HEADER_BYTES = 11;
constexpr std::size_t PALETTE_BYTES = 48;
constexpr std::uint8_t HAS_PALETTE = 0x01;
constexpr std::uint8_t HAS_FONT = 0x02;
constexpr std::uint8_t COMPRESSED = 0x04;
constexpr std::uint8_t NON_BLINK = 0x08;
constexpr std::uint8_t FONT_512 = 0x10;
// A run byte keeps its length less one in six bits, so 63 + 1 is the most it can count.
constexpr int MAX_RUN = 64;
// The values are the top two bits of a run byte: five cells of one attribute start with 2 << 6 |
// 4, which is 0x84.
enum RunKind : std::uint8_t { PAIRS = 0, SAME_CODE = 1, SAME_ATTR = 2, SAME_CELL = 3 };

// Reads the parts of an XBin file in order, each cut short an error naming it.
class Parts {
 public:
  explicit Parts(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::span<const std::uint8_t> take(std::size_t count, const char* what) {
    // Compared with what is left, not by adding count to at_, so a large count can't overflow; at_
    // never passes the size, so the subtraction can't wrap. The span returned only views the
    // file's bytes.
    if (bytes_.size() - at_ < count) throw FormatError(std::string("XBin ") + what + " cut short");
    std::span<const std::uint8_t> part = bytes_.subspan(at_, count);
    at_ += count;
    return part;
  }
  std::uint8_t byte(const char* what) { return take(1, what)[0]; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// The palette's colours, six bits to eight as the VGA's DAC shows them.
std::array<std::uint32_t, 16> palette_colours(std::span<const std::uint8_t> palette) {
  std::array<std::uint32_t, 16> colours;
  for (int entry = 0; entry < 16; ++entry) {
    std::uint32_t rgb = 0;
    for (int part = 0; part < 3; ++part) {
      std::uint32_t level = palette[entry * 3 + part] & 0x3F;
      // The top two of the six bits are repeated at the bottom, so that 0 stays 0 and 63 becomes
      // 255; 42 becomes 168 | 2 = 170.
      rgb = rgb << 8 | level << 2 | level >> 4;
    }
    colours[entry] = rgb;
  }
  return colours;
}

// How many of the font's glyphs are the code page's VGA glyphs of their codes.
int glyphs_alike(const ArtFont& font, const VgaFont& vga) {
  // Glyphs of another height can't match, and the step of GLYPH_HEIGHT below would cut their rows
  // in the wrong places.
  if (font.height != GLYPH_HEIGHT) return 0;
  int alike = 0;
  // The second half of a 512-glyph font is compared with the same 256 glyphs again.
  for (int glyph = 0; glyph < font.glyph_count; ++glyph)
    alike += std::equal(vga[glyph & 0xFF].begin(), vga[glyph & 0xFF].end(),
                        font.rows.begin() + static_cast<std::ptrdiff_t>(glyph) * GLYPH_HEIGHT);
  return alike;
}

// A font equal to a code page's VGA font is that code page; a font of its
// own is drawn against the code page whose glyphs it shares more of.
void take_font(ArtPiece& piece, ArtFont font) {
  int alike_437 = glyphs_alike(font, vga_font_437()), alike_852 = glyphs_alike(font, vga_font());
  // A tie, such as a font of another height with 0 alike on both sides, goes to 437.
  piece.code_page = alike_852 > alike_437 ? CodePage::CP852 : CodePage::CP437;
  // The font is dropped only when all of its 256 glyphs match: 255 alike still keep it. One of 512
  // glyphs is kept whatever it matches, as a code page has no second half.
  if (std::max(alike_437, alike_852) < font.glyph_count || font.glyph_count != 256) piece.font = std::move(font);
}

using Row = std::span<const TextCell>;

// One XBin run from the cells at `from` on: runs stay within a row.
void append_run(std::vector<std::uint8_t>& out, Row row, int from, int& length) {
  const int columns = static_cast<int>(row.size());
  auto same_code = [&](int i) { return row[i].code == row[from].code; };
  auto same_attr = [&](int i) { return row[i].attr == row[from].attr; };
  // Counts the cell at `from` itself, so the result is at least 1 and the caller's loop always
  // moves on.
  auto run_while = [&](auto alike) {
    int n = 1;
    while (from + n < columns && n < MAX_RUN && alike(from + n)) ++n;
    return n;
  };
  int cells = run_while([&](int i) { return same_code(i) && same_attr(i); });
  int codes = run_while(same_code), attrs = run_while(same_attr);
  RunKind kind;
  // A run of one cell takes 3 bytes however long it is, against 5 for two cells as pairs, so it is
  // worth taking from two on.
  if (cells >= 2) {
    kind = SAME_CELL, length = cells;
  } else if (attrs >= 3 && attrs >= codes) {
    // Three cells of one attribute take 5 bytes instead of 7 as pairs. The longer of the attribute
    // and code runs wins, a tie going to the attribute.
    kind = SAME_ATTR, length = attrs;
  } else if (codes >= 3) {
    kind = SAME_CODE, length = codes;
  } else {
    // Pairs until a run worth its own header begins.
    kind = PAIRS, length = 1;
    // Stops before a cell that shares its code or attribute with the next one. For the codes A B C
    // C, all with different attributes, the pairs end after B and the next call starts at the
    // first C.
    while (from + length < columns && length < MAX_RUN) {
      int next = from + length;
      // The last cell of the row has no neighbour to start a run with, so it joins the pairs.
      bool run_ahead = next + 1 < columns &&
                       (row[next + 1].code == row[next].code || row[next + 1].attr == row[next].attr);
      if (run_ahead) break;
      ++length;
    }
  }
  // The length is stored less one: 64 equal cells give 3 << 6 | 63, which is 0xFF.
  out.push_back(static_cast<std::uint8_t>(kind << 6 | (length - 1)));
  switch (kind) {
    case PAIRS:
      for (int i = from; i < from + length; ++i) out.insert(out.end(), {row[i].code, row[i].attr});
      break;
    case SAME_CODE:
      out.push_back(row[from].code);
      for (int i = from; i < from + length; ++i) out.push_back(row[i].attr);
      break;
    case SAME_ATTR:
      out.push_back(row[from].attr);
      for (int i = from; i < from + length; ++i) out.push_back(row[i].code);
      break;
    case SAME_CELL:
      out.insert(out.end(), {row[from].code, row[from].attr});
      break;
  }
}

}  // namespace

bool has_xbin_id(std::span<const std::uint8_t> bytes) {
  // The size is checked first, as std::equal would read five bytes even from a shorter file.
  return bytes.size() >= sizeof XBIN_ID && std::equal(std::begin(XBIN_ID), std::end(XBIN_ID), bytes.begin());
}

ArtPiece read_xbin(std::span<const std::uint8_t> bytes, Diagnostics& diagnostics) {
  // The SAUCE record is split off first, so that its bytes can't be taken for cells. The parts
  // then have to be taken in file order: header, palette, font, body.
  SaucedBytes file = split_sauce(bytes);
  Parts parts(file.data);
  if (!has_xbin_id(file.data))
    throw FormatError("not an XBin file: it does not begin with XBIN");
  std::span<const std::uint8_t> header = parts.take(HEADER_BYTES, "header");
  // Both sizes are little-endian words: the bytes 0x50 0x00 are a width of 80.
  long width = header[5] | header[6] << 8, height = header[7] | header[8] << 8;
  int font_height = header[9];
  std::uint8_t flags = header[10];
  if (width == 0 || height == 0)
    throw FormatError("XBin picture of " + std::to_string(width) + " x " + std::to_string(height) + " cells");

  std::optional<std::array<std::uint32_t, 16>> palette;
  if (flags & HAS_PALETTE) {
    palette = palette_colours(parts.take(PALETTE_BYTES, "palette"));
    // The standard palette is dropped, so a piece holds one only where its colours differ;
    // write_xbin puts the standard one back.
    if (*palette == vga_palette()) palette.reset();
  }
  // 512 glyphs only with a font that holds them: without one, bit 3 of the
  // attribute stays the bright foreground.
  const int glyphs = flags & HAS_FONT && flags & FONT_512 ? 512 : 256;
  std::optional<ArtFont> font;
  // The height in the header is checked only when a font follows; without one it plays no part.
  if (flags & HAS_FONT) {
    if (font_height < 1 || font_height > 32)
      throw FormatError("XBin font of " + std::to_string(font_height) + " rows");
    // One byte a row: 256 glyphs of 16 rows are 4096 bytes.
    std::span<const std::uint8_t> rows = parts.take(static_cast<std::size_t>(font_height) * glyphs, "font");
    font = ArtFont{font_height, glyphs, {rows.begin(), rows.end()}};
  }

  const bool ice_colours = flags & NON_BLINK;
  auto cell = [&](std::uint8_t code, std::uint8_t attr) {
    // With 512 glyphs, bit 3 of the attribute picks the second half.
    if (glyphs == 512) return art_cell(static_cast<std::uint16_t>(code | (attr & 0x08) << 5), attr & 0xF7, ice_colours);
    return art_cell(code, attr, ice_colours);
  };
  ArtScreen screen(width);
  long total = width * height, done = 0;
  // The count of cells done is also the place of the next one: at a width of 80, cell 165 stands
  // in column 5 of row 2, both from 0.
  auto place = [&](long count, const ArtCell& cell) {
    screen.put_run(done % width, done / width, count, cell);
    done += count;
  };
  while (done < total) {
    // Bytes left over after the last cell are ignored, in this form and the compressed one.
    if (!(flags & COMPRESSED)) {
      std::span<const std::uint8_t> pair = parts.take(2, "body");
      place(1, cell(pair[0], pair[1]));
      continue;
    }
    std::uint8_t run = parts.byte("compressed body");
    // A run that counts past the end of the picture is cut there, so done never exceeds total:
    // 0xC9 means ten equal cells, but puts only four when four are left.
    long count = std::min<long>((run & 0x3F) + 1, total - done);
    switch (run >> 6) {
      case PAIRS:
        for (long i = 0; i < count; ++i) {
          std::span<const std::uint8_t> pair = parts.take(2, "compressed body");
          place(1, cell(pair[0], pair[1]));
        }
        break;
      case SAME_CODE: {
        // The code comes once, then an attribute for each cell; SAME_ATTR below is the other way
        // round.
        std::uint8_t code = parts.byte("compressed body");
        for (long i = 0; i < count; ++i) place(1, cell(code, parts.byte("compressed body")));
        break;
      }
      case SAME_ATTR: {
        std::uint8_t attr = parts.byte("compressed body");
        for (long i = 0; i < count; ++i) place(1, cell(parts.byte("compressed body"), attr));
        break;
      }
      // Two bits leave only SAME_CELL here.
      default: {
        std::span<const std::uint8_t> pair = parts.take(2, "compressed body");
        place(count, cell(pair[0], pair[1]));
      }
    }
  }
  // Every row the header counts, cells never put blank.
  screen.extend_to(height);
  ArtPiece piece = std::move(screen).piece("XBin", diagnostics);
  if (file.sauce) take_sauce(piece, *file.sauce);
  // Set after take_sauce, so that the file's own header has the last word over the SAUCE record.
  piece.ice_colours = ice_colours;
  piece.palette = palette;
  // The code page without a font; take_font may change it to 852, so it has to run after this.
  piece.code_page = CodePage::CP437;
  if (font) take_font(piece, std::move(*font));
  return piece;
}

std::vector<std::uint8_t> write_xbin(const ArtPiece& piece, Diagnostics& diagnostics) {
  // The palette and font are written even when they are the standard ones, so the flags below
  // always announce both, and the parts must follow in the order read_xbin takes them.
  std::vector<std::uint8_t> out(std::begin(XBIN_ID), std::end(XBIN_ID));
  for (int value : {piece.columns, piece.rows}) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  const bool wide_font = piece.font && piece.font->glyph_count == 512;
  out.push_back(static_cast<std::uint8_t>(piece.font ? piece.font->height : GLYPH_HEIGHT));
  out.push_back(static_cast<std::uint8_t>(HAS_PALETTE | HAS_FONT | COMPRESSED | (piece.ice_colours ? NON_BLINK : 0) |
                                          (wide_font ? FONT_512 : 0)));
  bool rounded = false;
  for (std::uint32_t rgb : piece.palette.value_or(vga_palette()))
    for (int shift : {16, 8, 0}) {
      const std::uint32_t part = rgb >> shift & 0xFF, level = part >> 2;
      // Widens the level again as palette_colours does and compares: 0xAA comes back as 0xAA, but
      // 0x80 becomes level 32 and comes back as 0x82, so it counts as rounded.
      rounded |= (level << 2 | level >> 4) != part;
      out.push_back(static_cast<std::uint8_t>(level));
    }
  if (rounded) diagnostics.warn("palette colours rounded to the 6 bits a part that XBin holds");
  if (piece.font) {
    out.insert(out.end(), piece.font->rows.begin(), piece.font->rows.end());
  } else {
    // These glyphs have GLYPH_HEIGHT rows, the height the header gives when the piece has no font.
    for (const GlyphRows& glyph : vga_font_of(piece.code_page)) out.insert(out.end(), glyph.begin(), glyph.end());
  }
  std::vector<TextCell> row(piece.columns);
  for (int y = 0; y < piece.rows; ++y) {
    for (int x = 0; x < piece.columns; ++x) {
      const ArtCell& cell = piece.at(x, y);
      std::uint8_t attr = art_attr(cell);
      // Undoes the reader's move: bit 8 of the code, 0x100 >> 5, becomes bit 3 of the attribute,
      // in place of the bright foreground.
      if (wide_font) attr = static_cast<std::uint8_t>((attr & 0xF7) | (cell.code >> 5 & 0x08));
      row[x] = {static_cast<std::uint8_t>(cell.code & 0xFF), attr};
    }
    // append_run sets length to the cells it wrote. Each row is packed on its own, which keeps
    // runs from crossing into the next.
    for (int column = 0, length = 0; column < piece.columns; column += length) append_run(out, row, column, length);
  }
  Sauce sauce{SAUCE_XBIN, 0, static_cast<std::uint16_t>(piece.columns), static_cast<std::uint16_t>(piece.rows),
              piece.sauce};
  // Worked out from the piece as it is now, replacing the flags its record came with.
  sauce.record.flags = sauce_flags_of(piece);
  append_sauce(out, out.size(), sauce, diagnostics);
  return out;
}
