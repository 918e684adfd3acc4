// The files the writers make, as another program draws them: libansilove.
#include <ansilove.h>
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "formats.h"
#include "sauce.h"
#include "vga_png.h"
#include "palette.h"
#include "scenario.h"
#include "vga_font.h"

namespace fs = std::filesystem;

namespace {

// Pixels lie row by row, so at() reads index y * width + x and checks no bounds: at width 424,
// pixel (8, 1) is index 432. Callers compare sizes before they read. A default Image, with no size
// and no pixels, stands for a render that failed.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

using Render = int (*)(ansilove_ctx*, ansilove_options*);

// A PNG's pixels; none where it does not read.
Image decoded(std::span<const std::uint8_t> png) {
  Image image;
  png_image decoder{};
  // libpng's simplified API turns down a png_image whose version is not set, so this comes before
  // the read begins, on an otherwise zeroed struct.
  decoder.version = PNG_IMAGE_VERSION;
  const bool begun = png_image_begin_read_from_memory(&decoder, png.data(), png.size());
  EXPECT_TRUE(begun);
  if (!begun) return image;
  // The format must be set before PNG_IMAGE_SIZE, which works from it: three bytes a pixel here,
  // whatever layout the file itself has.
  decoder.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(decoder));
  EXPECT_TRUE(png_image_finish_read(&decoder, nullptr, rgb.data(), 0, nullptr));
  image.width = static_cast<int>(decoder.width);
  image.height = static_cast<int>(decoder.height);
  // Bytes 0xAA, 0x55, 0x00 become 0xAA5500, the layout in which the tests compare pixels with
  // vga_rgb.
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) image.pixels.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  return image;
}

// How libansilove is told to draw: its font, 8 or 9 pixels, the columns,
// iCE colours.
struct AnsiloveOptions {
  // The defaults suit what write_format makes, which is code page 852 text; options_of_sauce
  // starts from code page 437 instead, for art made elsewhere.
  std::uint8_t font = ANSILOVE_FONT_CP852;
  int bits = 8;
  int columns = 0;
  bool ice_colours = false;
};

// Draws a file with libansilove.
Image drawn_by_ansilove(const std::vector<std::uint8_t>& bytes, Render render, const AnsiloveOptions& asked) {
  write_bytes("picture", bytes);
  ansilove_ctx ctx;
  ansilove_options options;
  // Both structs are uninitialised until ansilove_init fills them, so the options can only be set
  // after it.
  EXPECT_EQ(ansilove_init(&ctx, &options), 0);
  options.font = asked.font;
  options.bits = static_cast<std::uint8_t>(asked.bits);
  options.columns = static_cast<std::int16_t>(asked.columns);
  options.icecolors = asked.ice_colours;
  Image image;
  bool loaded = ansilove_loadfile(&ctx, "picture") == 0;
  // As the ansilove program does, the data ends before the SAUCE record, its
  // comments and the end-of-file mark.
  SaucedBytes file = split_sauce(bytes);
  // split_sauce leaves the end-of-file mark in the data, so the bracketed test, worth 1 or 0,
  // takes it off: "AB" and a mark give length 2, not 3. Without a SAUCE record the length from
  // loading stands.
  if (file.sauce) ctx.length = file.data.size() - (!file.data.empty() && file.data.back() == 0x1A);
  // The short circuit keeps render from running on a context whose file did not load.
  if (!loaded || render(&ctx, &options) != 0) {
    ADD_FAILURE() << "libansilove: " << ansilove_error(&ctx);
    ansilove_clean(&ctx);
    return image;
  }
  // The pixels are copied out before ansilove_clean, which frees the PNG buffer they come from.
  image = decoded({ctx.png.buffer, static_cast<std::size_t>(ctx.png.length)});
  ansilove_clean(&ctx);
  EXPECT_FALSE(image.pixels.empty()) << "libansilove's PNG does not read";
  return image;
}

// The gallery and a picture of every glyph in each steady colour.
std::vector<Picture> pictures_to_draw() {
  std::vector<Picture> pictures;
  for (const fs::directory_entry& entry : fs::directory_iterator(PLAY_DIR)) {
    Diagnostics diagnostics;
    if (format_from_extension(entry.path().string()) == Format::RSN)
      pictures.push_back(read_rsn(read_bytes(entry.path()), diagnostics));
  }
  Picture glyphs;
  // The glyph changes with each cell and the colour after every 256 cells, within 1 to 15. Cell
  // 300 is column 35, row 5, counted from 0, with colour 300 / 256 % 15 + 1 = 2 and glyph 44.
  for (int i = 0; i < PICTURE_RECORDS; ++i)
    glyphs.cells[i % PICTURE_COLUMNS][i / PICTURE_COLUMNS] = {static_cast<std::uint16_t>(i / 256 % 15 + 1),
                                                               static_cast<std::uint16_t>(i % 256)};
  pictures.push_back(glyphs);
  return pictures;
}

class DrawnByAnsilove : public InTemporaryFolder {};

}  // namespace

// Works out each expected pixel straight from vga_font() and vga_rgb(), so the file's font,
// palette and cells are all put to the test at once.
TEST_F(DrawnByAnsilove, XbinShowsOurFontAndPaletteExactly) {
  for (const Picture& picture : pictures_to_draw()) {
    Diagnostics diagnostics;
    Image image = drawn_by_ansilove(write_format(Format::XBIN, picture, {}, diagnostics), ansilove_xbin, {.columns = PICTURE_COLUMNS});
    ASSERT_EQ(image.width, PICTURE_COLUMNS * GLYPH_WIDTH);
    ASSERT_EQ(image.height, PICTURE_ROWS * GLYPH_HEIGHT);
    for (int row = 0; row < PICTURE_ROWS; ++row)
      for (int column = 0; column < PICTURE_COLUMNS; ++column) {
        const Cell& cell = picture.cells[column][row];
        const GlyphRows& glyph = vga_font()[cell.glyph];
        for (int y = 0; y < GLYPH_HEIGHT; ++y)
          for (int x = 0; x < GLYPH_WIDTH; ++x) {
            // Bit 7 of a glyph row is its leftmost pixel: a row of 0xC0 lights x = 0 and 1. Unlit
            // pixels are colour 0, since a Cell has no background.
            std::uint32_t expected = glyph[y] >> (7 - x) & 1 ? vga_rgb(cell.colour) : vga_rgb(0);
            ASSERT_EQ(image.at(column * GLYPH_WIDTH + x, row * GLYPH_HEIGHT + y), expected)
                << "cell " << column + 1 << "," << row + 1 << " pixel " << x << "," << y;
          }
      }
  }
}

TEST_F(DrawnByAnsilove, AnsiArtShowsAsTheBinaryTextOfTheSameCells) {
  for (const Picture& picture : pictures_to_draw()) {
    // libansilove's ANSI reader takes the controls as controls, not glyphs.
    Picture shown = picture;
    // The copy is changed before either file is written, so both hold the same 'x'. Left in, a
    // glyph such as 27 would start an escape sequence in the ANSI file.
    for (auto& column : shown.cells)
      for (Cell& cell : column)
        if (cell.glyph < 32 || cell.glyph == 127) cell.glyph = 'x';
    Diagnostics diagnostics;
    Image ansi = drawn_by_ansilove(write_format(Format::ANSI, shown, {}, diagnostics), ansilove_ansi, {.columns = PICTURE_COLUMNS});
    // Binary text has a blank column more, as its SAUCE record says.
    Image bin = drawn_by_ansilove(write_format(Format::BIN, shown, {}, diagnostics), ansilove_binary, {.columns = PICTURE_COLUMNS + 1});
    ASSERT_EQ(bin.height, PICTURE_ROWS * GLYPH_HEIGHT);
    // A binary text record states half the width, so 53 columns become 54, that is 2 * 27. The
    // image is wider by one cell, which the loop below leaves out.
    ASSERT_GE(bin.width, PICTURE_COLUMNS * GLYPH_WIDTH);
    // libansilove draws ANSI art down to its last row written: the blank
    // rows below it are left to the reader.
    ASSERT_LE(ansi.height, bin.height);
    for (int y = 0; y < bin.height; ++y)
      for (int x = 0; x < PICTURE_COLUMNS * GLYPH_WIDTH; ++x) {
        const Cell& cell = shown.cells[x / GLYPH_WIDTH][y / GLYPH_HEIGHT];
        std::uint32_t pixel = bin.at(x, y);
        // This checks only that the pixel has one of the cell's two colours; the glyph's shape is
        // checked by the two renderings agreeing.
        ASSERT_TRUE(pixel == vga_rgb(0) || pixel == vga_rgb(cell.colour)) << x << "," << y;
        ASSERT_EQ(y < ansi.height ? ansi.at(x, y) : vga_rgb(0), pixel) << x << "," << y;
      }
  }
}

// Art from elsewhere, rendered whole, is libansilove's image of it told to
// honour SAUCE (as `ansilove -S` is), pixel for pixel.
namespace {

// The options ansilove takes from a file's SAUCE record.
AnsiloveOptions options_of_sauce(std::span<const std::uint8_t> bytes) {
  AnsiloveOptions options{.font = ANSILOVE_FONT_CP437};
  SaucedBytes file = split_sauce(bytes);
  if (!file.sauce) return options;
  const Sauce& sauce = *file.sauce;
  // Binary text keeps half its width in the file type byte: 80 there means 160 columns.
  options.columns = sauce.data_type == SAUCE_BINARY_TEXT ? 2 * sauce.file_type : sauce.width;
  options.ice_colours = sauce.record.flags & SAUCE_ICE_COLOURS;
  // Letter spacing is a field of more than one bit, so the masked value is compared whole instead
  // of being tested as a flag.
  if ((sauce.record.flags & SAUCE_LETTER_SPACING) == SAUCE_NINE_PIXELS) options.bits = 9;
  return options;
}

// What read_art must find in a fixture, beside the libansilove loader that draws the same file.
struct ArtFixture {
  const char* file;
  Render render;
  int columns, rows;
  bool ice_colours, nine_pixel_cells;
  CodePage code_page;
  bool own_font;
};

// own_font is false for vga_font.xb, as the reader gives no font of its own for an embedded font
// it knows as a code page's.
const ArtFixture ART_FIXTURES[] = {
    {"tall.ans", ansilove_ansi, 80, 120, false, false, CodePage::CP437, false},
    {"scene.ans", ansilove_ansi, 80, 25, false, false, CodePage::CP437, false},
    {"wide.bin", ansilove_binary, 160, 30, false, false, CodePage::CP437, false},
    {"ice.ans", ansilove_ansi, 80, 30, true, false, CodePage::CP437, false},
    {"nine.ans", ansilove_ansi, 80, 25, false, true, CodePage::CP437, false},
    {"vga_font.xb", ansilove_xbin, 80, 30, true, false, CodePage::CP437, false},
    {"own_font.xb", ansilove_xbin, 40, 20, false, false, CodePage::CP437, true},
};

}  // namespace

TEST_F(DrawnByAnsilove, ArtFromElsewhereRendersWholeAsAnsiloveDrawsIt) {
  for (const ArtFixture& fixture : ART_FIXTURES) {
    SCOPED_TRACE(fixture.file);
    const std::vector<std::uint8_t> bytes = read_bytes(fs::path(FORMATS_FIXTURES) / fixture.file);
    ASSERT_FALSE(bytes.empty());
    Diagnostics diagnostics;
    // The optional is dereferenced unchecked, so a fixture's name must have a known extension.
    const ArtPiece piece = read_art(*format_from_extension(fixture.file), bytes, diagnostics);
    // front() runs only when the expectation fails, so it is not called on an empty list.
    EXPECT_TRUE(diagnostics.warnings.empty()) << diagnostics.warnings.front();
    EXPECT_EQ(piece.columns, fixture.columns);
    EXPECT_EQ(piece.rows, fixture.rows);
    EXPECT_EQ(piece.ice_colours, fixture.ice_colours);
    EXPECT_EQ(piece.nine_pixel_cells, fixture.nine_pixel_cells);
    EXPECT_EQ(piece.code_page, fixture.code_page);
    EXPECT_EQ(piece.font.has_value(), fixture.own_font);
    const Image ours = decoded(render_art_png(piece, {}));
    const Image theirs = drawn_by_ansilove(bytes, fixture.render, options_of_sauce(bytes));
    // Equal sizes let one pair of loop bounds serve both images.
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    const int cell_width = fixture.nine_pixel_cells ? 9 : 8;
    for (int y = 0; y < ours.height; ++y)
      for (int x = 0; x < ours.width; ++x)
        ASSERT_EQ(ours.at(x, y), theirs.at(x, y)) << "pixel " << x << "," << y << " of cell " << x / cell_width << ","
                                                  << y / GLYPH_HEIGHT;
  }
}

// The VGA's own code page 437 font is libansilove's, glyph for glyph: an XBin
// embedding it is code page 437 art, and its letters stay as they are.
TEST_F(DrawnByAnsilove, TheCodePage437FontIsTheVgaFontAnsiloveDraws) {
  // One row of 256 cells, each a code and the attribute 0x0F, white on black, so that any pixel
  // other than 0 is a lit one.
  std::vector<std::uint8_t> every_code;
  for (int code = 0; code < 256; ++code) every_code.insert(every_code.end(), {static_cast<std::uint8_t>(code), 0x0F});
  const Image image = drawn_by_ansilove(every_code, ansilove_binary, {.font = ANSILOVE_FONT_CP437, .columns = 256});
  ASSERT_EQ(image.width, 256 * GLYPH_WIDTH);
  for (int code = 0; code < 256; ++code)
    for (int y = 0; y < GLYPH_HEIGHT; ++y)
      for (int x = 0; x < GLYPH_WIDTH; ++x)
        ASSERT_EQ(image.at(code * GLYPH_WIDTH + x, y) != 0, (vga_font_437()[code][y] >> (7 - x) & 1) != 0)
            << "code " << code << " pixel " << x << "," << y;
}

// A palette of the piece's own goes into ANSI art as 24-bit colours, which
// libansilove draws as they are.
TEST_F(DrawnByAnsilove, APaletteWrittenInAnsiArtShowsInItsOwnColours) {
  // Each colour as a foreground and as an iCE background, a third of them
  // the VGA's.
  ArtPiece piece;
  piece.columns = 16;
  piece.rows = 1;
  piece.ice_colours = true;
  piece.palette = vga_palette();
  for (std::uint8_t colour = 0; colour < 16; ++colour) {
    piece.cells.push_back({'B', colour, static_cast<std::uint8_t>(15 - colour), false});
    if (colour % 3) (*piece.palette)[colour] = 0x0C1014 * colour + 0x080400;
  }
  Diagnostics diagnostics;
  const std::vector<std::uint8_t> bytes = write_art(Format::ANSI, piece, diagnostics);
  EXPECT_TRUE(diagnostics.warnings.empty());
  const Image ours = decoded(render_art_png(piece, {}));
  const Image theirs = drawn_by_ansilove(bytes, ansilove_ansi, options_of_sauce(bytes));
  ASSERT_EQ(ours.width, theirs.width);
  ASSERT_EQ(ours.height, theirs.height);
  for (int y = 0; y < ours.height; ++y)
    for (int x = 0; x < ours.width; ++x)
      ASSERT_EQ(ours.at(x, y), theirs.at(x, y)) << "pixel " << x << "," << y;
}
