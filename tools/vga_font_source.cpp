// Writes the C++ source of the VGA font tables of code pages 852 and 437 and
// of the code page 437 to 852 table:
//   vga_font_source OUTPUT.cpp FONT.psf.gz [MORE_FONTS.psf.gz...]
// Each code page 852 code takes the glyph of its character from the first of
// the installed Linux console fonts given (PSF 1 or 2, gzipped, with a
// Unicode table) that has it; a character none of them has is an error. The
// code page 437 font is the VGA ROM's, as libansilove draws it: the console
// fonts redraw many of its letters (M, W, 0, ...). A code page 437 code goes
// to the 852 code of the same character, or else to the 852 glyph nearest in
// shape to its own; a line or block sign only to a line or block sign.
#include <ansilove.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cp852.h"
#include "glyph_match.h"

namespace {

struct ConsoleFont {
  std::string path;
  std::vector<GlyphRows> glyphs;
  std::map<char32_t, std::size_t> glyph_of;
};

std::vector<std::uint8_t> read_gzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error(path + ": does not open");
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[65536];
  int count;
  while ((count = gzread(file, block, sizeof block)) > 0) bytes.insert(bytes.end(), block, block + count);
  bool failed = count < 0;
  gzclose(file);
  if (failed) throw std::runtime_error(path + ": not a readable gzip file");
  return bytes;
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

ConsoleFont load_font(const std::string& path) {
  std::vector<std::uint8_t> b = read_gzip(path);
  ConsoleFont font{path, {}, {}};
  auto fail = [&](const char* what) { return std::runtime_error(path + ": " + what); };
  std::size_t count, size, start;
  bool psf2 = b.size() >= 32 && le32(b, 0) == 0x864ab572;
  if (psf2) {
    start = le32(b, 8);
    count = le32(b, 16);
    size = le32(b, 20);
    if (le32(b, 24) != GLYPH_HEIGHT || le32(b, 28) != GLYPH_WIDTH || !(le32(b, 12) & 1))
      throw fail("not an 8 x 16 font with a Unicode table");
  } else if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    start = 4;
    count = b[2] & 1 ? 512 : 256;
    size = b[3];
    if (size != GLYPH_HEIGHT || !(b[2] & 6)) throw fail("not an 8 x 16 font with a Unicode table");
  } else {
    throw fail("not a PSF font");
  }
  std::size_t pos = start + count * size;
  if (b.size() < pos) throw fail("glyphs cut short");
  for (std::size_t i = 0; i < count; ++i) {
    GlyphRows rows;
    std::copy_n(b.begin() + start + i * size, GLYPH_HEIGHT, rows.begin());
    font.glyphs.push_back(rows);
  }
  // Each glyph's characters, then its character sequences, which no code
  // page code stands for.
  for (std::size_t glyph = 0; glyph < count && pos < b.size(); ++glyph) {
    bool in_sequence = false;
    while (pos < b.size()) {
      char32_t c;
      if (psf2) {
        if (b[pos] == 0xFF) {
          ++pos;
          break;
        }
        if (b[pos] == 0xFE) {
          in_sequence = true;
          ++pos;
          continue;
        }
        std::string_view rest(reinterpret_cast<const char*>(b.data()) + pos, b.size() - pos);
        pos += decode_utf8(rest, 0, c);
      } else {
        if (pos + 2 > b.size()) throw fail("Unicode table cut short");
        c = b[pos] | b[pos + 1] << 8;
        pos += 2;
        if (c == 0xFFFF) break;
        if (c == 0xFFFE) {
          in_sequence = true;
          continue;
        }
      }
      if (!in_sequence) font.glyph_of.emplace(c, glyph);
    }
  }
  return font;
}

std::optional<GlyphRows> glyph_for(char32_t c, const std::vector<ConsoleFont>& fonts) {
  for (const ConsoleFont& font : fonts) {
    auto found = font.glyph_of.find(c);
    if (found != font.glyph_of.end()) return font.glyphs[found->second];
  }
  return std::nullopt;
}

char32_t cp437_glyph(std::uint8_t code) {
  // The low half shows as the same PC signs and ASCII in both code pages.
  if (code < 128) return cp852_glyph(code);
  char32_t c = iconv_character("CP437", code);
  if (c == 0) throw std::runtime_error("iconv lacks code page 437 code " + std::to_string(code));
  return c;
}

// The codes whose characters are in the same Unicode block as c, when c is a
// box drawing or block element; else every code.
std::bitset<256> same_unicode_block(char32_t c) {
  std::bitset<256> codes;
  for (char32_t first : {U'\u2500', U'\u2580'}) {
    char32_t end = first == U'\u2500' ? U'\u2580' : U'\u25A0';
    if (c < first || c >= end) continue;
    for (int code = 0; code < 256; ++code)
      if (cp852_glyph(code) >= first && cp852_glyph(code) < end) codes.set(code);
    return codes;
  }
  return codes.set();
}

// Every code page 437 code drawn by libansilove in its VGA font, white on
// black, each lit pixel a bit of the glyph's rows.
std::array<GlyphRows, 256> libansilove_font_437(const std::string& scratch_file) {
  std::vector<std::uint8_t> cells;
  for (int code = 0; code < 256; ++code) cells.insert(cells.end(), {static_cast<std::uint8_t>(code), 0x0F});
  std::FILE* file = std::fopen(scratch_file.c_str(), "wb");
  if (!file || std::fwrite(cells.data(), 1, cells.size(), file) != cells.size() || std::fclose(file) != 0)
    throw std::runtime_error(scratch_file + ": could not be written");
  ansilove_ctx ctx;
  ansilove_options options;
  if (ansilove_init(&ctx, &options) != 0) throw std::runtime_error("libansilove does not start");
  options.font = ANSILOVE_FONT_CP437;
  options.bits = GLYPH_WIDTH;
  options.columns = 256;
  bool drawn = ansilove_loadfile(&ctx, scratch_file.c_str()) == 0 && ansilove_binary(&ctx, &options) == 0;
  unlink(scratch_file.c_str());
  std::vector<std::uint8_t> grey;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (drawn && png_image_begin_read_from_memory(&image, ctx.png.buffer, static_cast<std::size_t>(ctx.png.length))) {
    image.format = PNG_FORMAT_GRAY;
    grey.resize(PNG_IMAGE_SIZE(image));
    if (image.width != 256 * GLYPH_WIDTH || image.height != GLYPH_HEIGHT ||
        !png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr))
      grey.clear();
  }
  ansilove_clean(&ctx);
  if (grey.empty()) throw std::runtime_error("libansilove did not draw the code page 437 font");
  std::array<GlyphRows, 256> font{};
  for (int code = 0; code < 256; ++code)
    for (int y = 0; y < GLYPH_HEIGHT; ++y)
      for (int x = 0; x < GLYPH_WIDTH; ++x)
        if (grey[static_cast<std::size_t>(y) * 256 * GLYPH_WIDTH + code * GLYPH_WIDTH + x] > 127)
          font[code][y] |= static_cast<std::uint8_t>(0x80 >> x);
  return font;
}

void write_font(std::ofstream& out, const char* name, const std::array<GlyphRows, 256>& font) {
  out << "constexpr VgaFont " << name << " = {{\n";
  char hex[8];
  for (int code = 0; code < 256; ++code) {
    out << "    {{";
    for (int row = 0; row < GLYPH_HEIGHT; ++row) {
      std::snprintf(hex, sizeof hex, "0x%02X", font[code][row]);
      out << hex << (row + 1 < GLYPH_HEIGHT ? ", " : "");
    }
    out << "}},\n";
  }
  out << "}};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: vga_font_source OUTPUT.cpp FONT.psf.gz [MORE_FONTS.psf.gz...]\n";
    return 2;
  }
  try {
    std::vector<ConsoleFont> fonts;
    for (int i = 2; i < argc; ++i) fonts.push_back(load_font(argv[i]));
    std::array<GlyphRows, 256> font;
    bool complete = true;
    for (int code = 0; code < 256; ++code) {
      std::optional<GlyphRows> rows = glyph_for(cp852_glyph(code), fonts);
      if (rows) {
        font[code] = *rows;
      } else {
        std::fprintf(stderr, "vga_font_source: no font has U+%04X for code %d\n",
                     static_cast<unsigned>(cp852_glyph(code)), code);
        complete = false;
      }
    }
    if (!complete) return 1;
    // Code 0 is a blank, whatever the fonts show for a space.
    font[0] = GlyphRows{};

    std::array<std::uint8_t, 256> from_cp437;
    for (int code = 0; code < 256; ++code) {
      char32_t c = cp437_glyph(code);
      int same = code < 128 ? code : cp852_code(c);
      if (same >= 0) {
        from_cp437[code] = static_cast<std::uint8_t>(same);
        continue;
      }
      std::optional<GlyphRows> rows = glyph_for(c, fonts);
      if (!rows) {
        std::fprintf(stderr, "vga_font_source: no font has U+%04X for code page 437 code %d\n",
                     static_cast<unsigned>(c), code);
        return 1;
      }
      from_cp437[code] = nearest_glyph(*rows, font, same_unicode_block(c));
    }

    const std::array<GlyphRows, 256> font_437 = libansilove_font_437(std::string(argv[1]) + ".cells.bin");

    std::ofstream out(argv[1]);
    out << "// Made by tools/vga_font_source from";
    for (const ConsoleFont& f : fonts) out << ' ' << f.path.substr(f.path.rfind('/') + 1);
    out << " and libansilove's VGA font.\n#include \"code_pages.h\"\n#include \"vga_font.h\"\n\nnamespace {\n\n";
    write_font(out, "FONT", font);
    write_font(out, "FONT_437", font_437);
    out << "constexpr std::array<std::uint8_t, 256> FROM_CP437 = {\n";
    for (int code = 0; code < 256; ++code)
      out << (code % 16 == 0 ? "    " : " ") << int(from_cp437[code]) << ',' << (code % 16 == 15 ? "\n" : "");
    out << "};\n\n}  // namespace\n\n"
           "const VgaFont& vga_font() { return FONT; }\n\n"
           "const VgaFont& vga_font_437() { return FONT_437; }\n\n"
           "std::uint8_t cp852_from_cp437(std::uint8_t code) { return FROM_CP437[code]; }\n";
    out.close();
    if (!out) throw std::runtime_error(std::string(argv[1]) + ": could not be written");
  } catch (const std::exception& error) {
    std::cerr << "vga_font_source: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
