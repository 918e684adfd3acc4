// Images read back with libpng, every pixel of every cell checked against the
// font and the palette.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "converter.h"
#include "palette.h"
#include "scenario.h"
#include "tmux_session.h"
#include "vga_font.h"
#include "vga_png.h"
#include "viewer.h"

namespace {

// One decoded picture: 8-bit RGB, rows from the top with no padding, so pixel (x, y) starts at
// byte (y * width + x) * 3.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t at(int x, int y) const {
    // Widened before multiplying, so large images do not overflow int. At width 16, pixel (2, 1)
    // starts at byte (16 + 2) * 3 = 54. Callers keep x and y inside the image; nothing here checks
    // them.
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
  }
};

Image decode(const std::vector<std::uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
  // The first call read only the header. Asking for RGB now makes libpng expand palette indexes to
  // colours in the second call, and PNG_IMAGE_SIZE below depends on this format, so it has to be
  // set before the buffer is sized.
  image.format = PNG_FORMAT_RGB;
  Image out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) << image.message;
  return out;
}

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

std::uint32_t big_endian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Chunks in order, each CRC checked.
std::vector<Chunk> chunks_of(const std::vector<std::uint8_t>& png) {
  std::vector<Chunk> chunks;
  // Starts past the 8-byte signature. Every chunk carries 12 bytes besides its data: length, type
  // and CRC, 4 each. A 13-byte IHDR at 8 thus puts the next chunk at 33.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    std::uint32_t length = big_endian(&png[at]);
    // The CRC covers the type and the data but not the length field, hence length + 4 bytes
    // counted from the type.
    EXPECT_EQ(crc32(0, &png[at + 4], length + 4), big_endian(&png[at + 8 + length]));
    chunks.push_back({std::string(reinterpret_cast<const char*>(&png[at + 4]), 4),
                      {png.begin() + at + 8, png.begin() + at + 8 + length}});
    at += 12 + length;
  }
  return chunks;
}

void put_chunk(std::vector<std::uint8_t>& out, const std::string& type, const std::vector<std::uint8_t>& data) {
  // Type and data are joined first because the CRC below runs over both.
  std::vector<std::uint8_t> body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  // Big-endian: each push keeps only the low byte of the shifted value, so a size of 300 goes out
  // as 0, 0, 1, 44.
  for (int shift : {24, 16, 8, 0}) out.push_back(data.size() >> shift);
  out.insert(out.end(), body.begin(), body.end());
  std::uint32_t crc = crc32(0, body.data(), body.size());
  for (int shift : {24, 16, 8, 0}) out.push_back(crc >> shift);
}

// The second frame of an animated PNG as a PNG of its own.
std::vector<std::uint8_t> second_frame(const std::vector<std::uint8_t>& apng) {
  std::vector<std::uint8_t> out(apng.begin(), apng.begin() + 8);
  for (const Chunk& chunk : chunks_of(apng)) {
    // Header and palette are shared by both frames and are copied as they are. The animation
    // chunks and the first frame's IDAT are dropped.
    if (chunk.type == "IHDR" || chunk.type == "PLTE" || chunk.type == "IEND") put_chunk(out, chunk.type, chunk.data);
    // An fdAT is a 4-byte sequence number followed by what an IDAT would hold. Keeping IHDR
    // unchanged works because the frame is as large as the whole image.
    if (chunk.type == "fdAT") put_chunk(out, "IDAT", {chunk.data.begin() + 4, chunk.data.end()});
  }
  return out;
}

// Every code with attributes of every foreground, background and blink.
CellGrid every_code() {
  CellGrid grid{32, 16, {}};
  // 512 cells run through the 256 codes twice. 37 is odd, so each pass meets all 256 attributes; i
  // / 256 shifts the second pass, which would otherwise repeat the first. Code 1 gets attribute
  // 37, then 38.
  for (int i = 0; i < 512; ++i)
    grid.cells.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 37 + i / 256)});
  return grid;
}

// Each pixel of each cell, at its scale, is the foreground where the font's
// bit is set and the background elsewhere; a dark blink phase shows no
// foreground.
void expect_cells(const Image& image, const CellGrid& grid, const PngOptions& options, bool dark_phase) {
  const int cell_width = options.nine_dots ? 9 : 8, s = options.scale;
  // A wrong size ends the check here, before any pixel is read outside the image.
  ASSERT_EQ(image.width, grid.columns * cell_width * s);
  ASSERT_EQ(image.height, grid.rows * 16 * s);
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column) {
      const ScreenCell& cell = grid.at(column, row);
      const GlyphRows& glyph = vga_font()[cell.code];
      const std::uint32_t background = vga_rgb((cell.attr >> 4) & 7);
      // Bit 7 is the blink flag, which is why the background takes only bits 4 to 6. Attribute
      // 0x9E is 14 on 1, blinking: in the dark phase both colours are 1 and the glyph vanishes.
      const std::uint32_t foreground = dark_phase && (cell.attr & 0x80) ? background : vga_rgb(cell.attr & 15);
      const bool line_graphic = cell.code >= 0xC0 && cell.code <= 0xDF;
      for (int y = 0; y < 16 * s; ++y)
        for (int x = 0; x < cell_width * s; ++x) {
          int font_x = x / s;
          // The font has 8 dots a row. The ninth repeats the eighth for codes 0xC0 to 0xDF, so
          // that horizontal lines join between cells, and is background for the rest. At scale 2
          // it covers x 16 and 17.
          if (font_x == 8) font_x = line_graphic ? 7 : -1;
          // The leftmost dot is the top bit. The test for -1 comes first because a shift by a
          // negative count is undefined.
          bool lit = font_x >= 0 && (glyph[y / s] & (0x80 >> font_x));
          ASSERT_EQ(image.at(column * cell_width * s + x, row * 16 * s + y), lit ? foreground : background)
              << "code " << int(cell.code) << " attr " << int(cell.attr) << " pixel " << x << "," << y;
        }
    }
}

TEST(RenderPng, EveryCellShowsItsGlyphInItsColours) {
  struct Case {
    const char* name;
    PngOptions options;
  };
  const Case cases[] = {
      {"8-pixel cells", {}},
      {"scaled by 3", {.scale = 3}},
      {"9-pixel cells", {.nine_dots = true}},
      {"9-pixel cells scaled by 2", {.scale = 2, .nine_dots = true}},
  };
  const CellGrid grid = every_code();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> png = render_png(grid, c.options);
    // The grid is full of blink attributes, yet without the blink option the result must be a
    // still image.
    for (const Chunk& chunk : chunks_of(png)) EXPECT_NE(chunk.type, "acTL");
    expect_cells(decode(png), grid, c.options, false);
  }
}

TEST(RenderPng, BlinkGivesAnAnimationOfBothPhasesAtTheVgaRate) {
  const CellGrid grid = every_code();
  const PngOptions options{.scale = 2, .blink = true};
  std::vector<std::uint8_t> apng = render_png(grid, options);
  std::vector<Chunk> chunks = chunks_of(apng);
  std::vector<std::string> types;
  for (const Chunk& chunk : chunks) types.push_back(chunk.type);
  // Index of the first chunk of a type, or the number of chunks if there is none. A missing acTL
  // or fcTL therefore fails the comparisons with IDAT, and the index into chunks below stays
  // valid.
  auto first = [&](const std::string& type) { return std::find(types.begin(), types.end(), type) - types.begin(); };
  ASSERT_LT(first("acTL"), first("IDAT"));
  // An fcTL ahead of IDAT makes the ordinary image the first frame of the animation.
  ASSERT_LT(first("fcTL"), first("IDAT"));
  ASSERT_LT(first("IDAT"), first("fdAT"));
  const std::vector<std::uint8_t>& control = chunks[first("acTL")].data;
  EXPECT_EQ(big_endian(&control[0]), 2u);  // frames
  EXPECT_EQ(big_endian(&control[4]), 0u);  // played for ever
  // fcTL and fdAT chunks share one sequence, counted from 0 in file order without gaps.
  std::uint32_t expected_sequence = 0;
  for (const Chunk& chunk : chunks) {
    if (chunk.type == "fcTL") {
      ASSERT_EQ(chunk.data.size(), 26u);
      // Each frame covers the whole image; second_frame relies on this when it reuses IHDR.
      EXPECT_EQ(big_endian(&chunk.data[4]), static_cast<std::uint32_t>(png_width(grid, options)));
      EXPECT_EQ(big_endian(&chunk.data[8]), static_cast<std::uint32_t>(png_height(grid, options)));
      EXPECT_EQ(chunk.data[20] << 8 | chunk.data[21], 16);  // each phase 16 frames of the VGA's 70 Hz
      EXPECT_EQ(chunk.data[22] << 8 | chunk.data[23], 70);
    }
    if (chunk.type == "fcTL" || chunk.type == "fdAT") {
      EXPECT_EQ(big_endian(chunk.data.data()), expected_sequence++);
    }
  }
  // A viewer without animation shows the phase with the characters.
  expect_cells(decode(apng), grid, options, false);
  expect_cells(decode(second_frame(apng)), grid, options, true);
}

// A piece in blink mode hides its blinking characters in the dark phase; with
// iCE colours bit 7 is a bright background and nothing blinks.
TEST(RenderPng, ArtBlinksOrShowsBrightBackgroundsAsItsModeSays) {
  for (bool ice : {false, true}) {
    SCOPED_TRACE(ice);
    ArtPiece piece;
    piece.columns = 2;
    piece.rows = 1;
    piece.code_page = CodePage::CP437;
    piece.ice_colours = ice;
    // Background 9 with no blink and background 1 with blink both become attribute 0x9E in the
    // grid below; only the grid's last field tells them apart.
    piece.cells = {{219, 14, static_cast<std::uint8_t>(ice ? 9 : 1), !ice}, {' ', 7, 4, false}};
    CellGrid grid{2, 1, {{219, static_cast<std::uint8_t>(0x9E)}, {' ', 0x47}}, ice};
    const PngOptions options{.scale = 2, .blink = true};
    const std::vector<std::uint8_t> apng = render_art_png(piece, options);
    // Decoding the second frame also requires that one exists under iCE colours, where both phases
    // look alike.
    const Image bright = decode(apng), dark = decode(second_frame(apng));
    EXPECT_EQ(bright.at(0, 0), vga_rgb(14));
    EXPECT_EQ(dark.at(0, 0), ice ? vga_rgb(14) : vga_rgb(1));
    // x = 16 is the first pixel of the second cell, 8 dots at scale 2. A space has no lit dots, so
    // its background shows.
    EXPECT_EQ(bright.at(16, 0), vga_rgb(4));
    EXPECT_EQ(render_png(grid, options), apng) << "a grid of the same cells draws the same";
  }
}

TEST(RenderPng, ScaleOutOfRangeIsRefused) {
  for (int scale : {0, -1, MAX_PNG_SCALE + 1}) EXPECT_THROW(render_png(every_code(), {.scale = scale}), std::invalid_argument);
}

class ViewerScreen : public InTemporaryFolder {};

// The program's PNG of a picture: each canvas cell is the picture's cell,
// its words shown by their low byte, 16 and above blinking.
TEST_F(ViewerScreen, ThePngOfAPictureShowsEachOfItsCells) {
  Picture shown = patterned_picture(5);
  shown.at(1, 1) = {0x8C, 0x1DB};
  // Only the low byte of the colour counts: 300 becomes 44, which is above 15, so the cell is
  // colour 12, blinking.
  shown.at(53, 1) = {300, 0xC4};
  shown.at(1, 22) = {0x1E, 'A'};
  write_bytes("kot.rsn", picture_bytes(shown));
  CellGrid expected{PICTURE_COLUMNS, PICTURE_ROWS, {}};
  for (int row = 1; row <= PICTURE_ROWS; ++row)
    for (int column = 1; column <= PICTURE_COLUMNS; ++column) {
      const Cell& cell = shown.at(column, row);
      const std::uint8_t colour = cell.colour & 0xFF;
      // Any low byte above 15 blinks, not just those with bit 7: 0x1E gives 0x8E. The background
      // bits stay 0.
      expected.cells.push_back({static_cast<std::uint8_t>(cell.glyph & 0xFF),
                                static_cast<std::uint8_t>((colour & 0x0F) | (colour > 15 ? 0x80 : 0))});
    }
  // Starts as a failure, so a status that is never filled in cannot pass for success.
  int status = -1;
  std::string errors;
  run_command({BAZGRCONV, "--nine", "--scale", "2", "--blink", "kot.rsn", "kot.png"}, &status, true, &errors);
  ASSERT_EQ(status, 0) << errors;
  const std::vector<std::uint8_t> png = read_bytes("kot.png");
  const PngOptions options{.scale = 2, .nine_dots = true, .blink = true};
  expect_cells(decode(png), expected, options, false);
  expect_cells(decode(second_frame(png)), expected, options, true);
}

// The converter's screen is the viewer's own, but for the name's random colour.
TEST_F(ViewerScreen, IsWhatTheViewerShowsOfThePicture) {
  Picture shown = patterned_picture(3);
  shown.at(1, 1) = {0x8C, 0x1DB};   // blinking light red, glyph word's high byte
  shown.at(53, 22) = {0x1E, 0xC4};  // yellow, blinking
  write_bytes("kot.rsn", picture_bytes(shown));
  Screen converted = viewer_screen(shown, "kot.rsn");
  // With no keys scripted, the run ends at the first one asked for, leaving the viewer's screen to
  // be compared.
  ScriptFace face({});
  run_script(face, bazgrwju_main);
  const int name_column = 8, name_row = 4;
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      ASSERT_EQ(converted.cell(column, row).code, code_at(column, row)) << column << "," << row;
      // The 7 characters of "kot.rsn", columns 8 to 14. Their codes are compared like the rest;
      // only their colour is held to the converter's fixed one.
      bool name = row == name_row && column >= name_column && column < name_column + 7;
      if (!name) ASSERT_EQ(converted.cell(column, row).attr, attr_at(column, row)) << column << "," << row;
      else EXPECT_EQ(converted.cell(column, row).attr, SHOWN_NAME_COLOUR);
    }
  // Picture cells (1, 1) and (53, 22) land on the canvas corners. Stating their values outright
  // catches an error that viewer and converter might share.
  EXPECT_EQ(converted.cell(CANVAS.left, CANVAS.top), (ScreenCell{0xDB, 0x8C}));
  EXPECT_EQ(converted.cell(CANVAS.right, CANVAS.bottom), (ScreenCell{0xC4, 0x8E}));
}

}  // namespace
