// XBin: a header with the size, then optionally a palette and a font, then
// the code and attribute cells, optionally in runs.
#include <algorithm>
#include <string>

#include "art_screen.h"
#include "formats.h"
#include "glyph_match.h"
#include "palette.h"
#include "sauce.h"
#include "vga_font.h"

namespace {

constexpr std::uint8_t XBIN_ID[] = {'X', 'B', 'I', 'N', 0x1A};
constexpr std::size_t HEADER_BYTES = 11;
constexpr std::size_t PALETTE_BYTES = 48;
constexpr std::uint8_t HAS_PALETTE = 0x01;
constexpr std::uint8_t HAS_FONT = 0x02;
constexpr std::uint8_t COMPRESSED = 0x04;
constexpr std::uint8_t NON_BLINK = 0x08;
constexpr std::uint8_t FONT_512 = 0x10;
constexpr int MAX_RUN = 64;
enum RunKind : std::uint8_t { PAIRS = 0, SAME_CODE = 1, SAME_ATTR = 2, SAME_CELL = 3 };

// Reads the parts of an XBin file in order, each cut short an error naming it.
class Parts {
 public:
  explicit Parts(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::span<const std::uint8_t> take(std::size_t count, const char* what) {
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

// The VGA colour each palette entry shows nearest to.
std::array<int, 16> colours_of_palette(std::span<const std::uint8_t> palette, Diagnostics& diagnostics) {
  std::array<int, 16> colours;
  bool own = false;
  for (int entry = 0; entry < 16; ++entry) {
    std::uint32_t rgb = 0;
    for (int part = 0; part < 3; ++part) {
      // Six bits to eight, as the VGA's DAC shows them.
      std::uint32_t level = palette[entry * 3 + part] & 0x3F;
      rgb = rgb << 8 | level << 2 | level >> 4;
    }
    colours[entry] = nearest_vga(rgb);
    own = own || rgb != vga_rgb(entry);
  }
  if (own) diagnostics.warn("XBin palette differs from the VGA's: drawn in the nearest VGA colours");
  return colours;
}

// The code page 852 code each glyph of an embedded font looks most like.
std::vector<std::uint8_t> codes_of_font(std::span<const std::uint8_t> font, int height, int glyphs,
                                        Diagnostics& diagnostics) {
  std::vector<std::uint8_t> codes(glyphs);
  int differing = 0;
  for (int glyph = 0; glyph < glyphs; ++glyph) {
    GlyphRows rows;
    for (int row = 0; row < GLYPH_HEIGHT; ++row) rows[row] = font[glyph * height + row * height / GLYPH_HEIGHT];
    std::uint8_t own = static_cast<std::uint8_t>(glyph & 0xFF);
    if (height == GLYPH_HEIGHT && rows == vga_font()[own]) {
      codes[glyph] = own;
    } else {
      codes[glyph] = nearest_glyph(rows, vga_font());
      ++differing;
    }
  }
  if (differing)
    diagnostics.warn("XBin font differs from the VGA code page 852 font in " + std::to_string(differing) +
                     " glyphs: drawn as the nearest code page 852 glyphs");
  return codes;
}

// One XBin run from the cells at `from` on: runs stay within a row.
void append_run(std::vector<std::uint8_t>& out, const std::array<TextCell, PICTURE_COLUMNS>& row, int from,
                int& length) {
  auto same_code = [&](int i) { return row[i].code == row[from].code; };
  auto same_attr = [&](int i) { return row[i].attr == row[from].attr; };
  auto run_while = [&](auto alike) {
    int n = 1;
    while (from + n < PICTURE_COLUMNS && n < MAX_RUN && alike(from + n)) ++n;
    return n;
  };
  int cells = run_while([&](int i) { return same_code(i) && same_attr(i); });
  int codes = run_while(same_code), attrs = run_while(same_attr);
  RunKind kind;
  if (cells >= 2) {
    kind = SAME_CELL, length = cells;
  } else if (attrs >= 3 && attrs >= codes) {
    kind = SAME_ATTR, length = attrs;
  } else if (codes >= 3) {
    kind = SAME_CODE, length = codes;
  } else {
    // Pairs until a run worth its own header begins.
    kind = PAIRS, length = 1;
    while (from + length < PICTURE_COLUMNS && length < MAX_RUN) {
      int next = from + length;
      bool run_ahead = next + 1 < PICTURE_COLUMNS &&
                       (row[next + 1].code == row[next].code || row[next + 1].attr == row[next].attr);
      if (run_ahead) break;
      ++length;
    }
  }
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
  return bytes.size() >= sizeof XBIN_ID && std::equal(std::begin(XBIN_ID), std::end(XBIN_ID), bytes.begin());
}

Picture read_xbin(std::span<const std::uint8_t> bytes, Diagnostics& diagnostics) {
  SaucedBytes file = split_sauce(bytes);
  Parts parts(file.data);
  if (!has_xbin_id(file.data))
    throw FormatError("not an XBin file: it does not begin with XBIN");
  std::span<const std::uint8_t> header = parts.take(HEADER_BYTES, "header");
  long width = header[5] | header[6] << 8, height = header[7] | header[8] << 8;
  int font_height = header[9];
  std::uint8_t flags = header[10];
  if (width == 0 || height == 0)
    throw FormatError("XBin picture of " + std::to_string(width) + " x " + std::to_string(height) + " cells");

  std::array<int, 16> colours;
  for (int colour = 0; colour < 16; ++colour) colours[colour] = colour;
  if (flags & HAS_PALETTE) colours = colours_of_palette(parts.take(PALETTE_BYTES, "palette"), diagnostics);
  int glyphs = flags & FONT_512 ? 512 : 256;
  std::vector<std::uint8_t> codes(glyphs);
  for (int glyph = 0; glyph < glyphs; ++glyph) codes[glyph] = static_cast<std::uint8_t>(glyph & 0xFF);
  if (flags & HAS_FONT) {
    if (font_height < 1 || font_height > 32)
      throw FormatError("XBin font of " + std::to_string(font_height) + " rows");
    codes = codes_of_font(parts.take(static_cast<std::size_t>(font_height) * glyphs, "font"), font_height, glyphs,
                          diagnostics);
  }

  bool ice_colours = flags & NON_BLINK;
  auto shown = [&](std::uint8_t code, std::uint8_t attr) {
    // With 512 glyphs, bit 3 of the attribute picks the second half.
    int glyph = glyphs == 512 ? code | (attr & 0x08) << 5 : code;
    ShownCell cell = shown_cell(codes[glyph], glyphs == 512 ? attr & 0xF7 : attr, ice_colours);
    cell.foreground = colours[cell.foreground];
    cell.background = colours[cell.background];
    return cell;
  };
  ArtScreen screen;
  long total = width * height, done = 0;
  auto place = [&](long count, const ShownCell& cell) {
    screen.put_run(done % width, done / width, width, count, cell);
    done += count;
  };
  while (done < total) {
    if (!(flags & COMPRESSED)) {
      std::span<const std::uint8_t> pair = parts.take(2, "body");
      place(1, shown(pair[0], pair[1]));
      continue;
    }
    std::uint8_t run = parts.byte("compressed body");
    long count = std::min<long>((run & 0x3F) + 1, total - done);
    switch (run >> 6) {
      case PAIRS:
        for (long i = 0; i < count; ++i) {
          std::span<const std::uint8_t> pair = parts.take(2, "compressed body");
          place(1, shown(pair[0], pair[1]));
        }
        break;
      case SAME_CODE: {
        std::uint8_t code = parts.byte("compressed body");
        for (long i = 0; i < count; ++i) place(1, shown(code, parts.byte("compressed body")));
        break;
      }
      case SAME_ATTR: {
        std::uint8_t attr = parts.byte("compressed body");
        for (long i = 0; i < count; ++i) place(1, shown(parts.byte("compressed body"), attr));
        break;
      }
      default: {
        std::span<const std::uint8_t> pair = parts.take(2, "compressed body");
        place(count, shown(pair[0], pair[1]));
      }
    }
  }
  return screen.picture(diagnostics);
}

std::vector<std::uint8_t> write_xbin(const Picture& picture, const SauceFields& sauce,
                                     Diagnostics& diagnostics) {
  TextRows rows = text_cells(picture, diagnostics);
  std::vector<std::uint8_t> out(std::begin(XBIN_ID), std::end(XBIN_ID));
  for (int value : {PICTURE_COLUMNS, PICTURE_ROWS}) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  out.push_back(GLYPH_HEIGHT);
  out.push_back(HAS_PALETTE | HAS_FONT | COMPRESSED);
  for (int colour = 0; colour < 16; ++colour)
    for (int shift : {16, 8, 0}) out.push_back(static_cast<std::uint8_t>((vga_rgb(colour) >> shift & 0xFF) >> 2));
  for (const GlyphRows& glyph : vga_font()) out.insert(out.end(), glyph.begin(), glyph.end());
  for (const auto& row : rows)
    for (int column = 0, length = 0; column < PICTURE_COLUMNS; column += length) append_run(out, row, column, length);
  Sauce record{SAUCE_XBIN, 0, PICTURE_COLUMNS, PICTURE_ROWS, 0, ""};
  append_sauce(out, out.size(), record, sauce, diagnostics);
  return out;
}
