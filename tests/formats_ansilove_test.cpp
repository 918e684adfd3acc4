// The files the writers make, as another program draws them: libansilove.
#include <ansilove.h>
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats.h"
#include "palette.h"
#include "scenario.h"
#include "vga_font.h"

namespace fs = std::filesystem;

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

using Render = int (*)(ansilove_ctx*, ansilove_options*);

// Draws a file with libansilove in its VGA code page 852 font, 8 pixels wide.
Image drawn_by_ansilove(const std::vector<std::uint8_t>& bytes, Render render, int columns) {
  write_bytes("picture", bytes);
  ansilove_ctx ctx;
  ansilove_options options;
  EXPECT_EQ(ansilove_init(&ctx, &options), 0);
  options.font = ANSILOVE_FONT_CP852;
  options.bits = 8;
  options.columns = static_cast<std::int16_t>(columns);
  Image image;
  bool loaded = ansilove_loadfile(&ctx, "picture") == 0;
  // As the ansilove program does, the data ends where the SAUCE record says.
  const std::uint8_t* file_size = bytes.data() + bytes.size() - 128 + 90;
  ctx.length = file_size[0] | file_size[1] << 8 | file_size[2] << 16 | static_cast<std::size_t>(file_size[3]) << 24;
  if (!loaded || render(&ctx, &options) != 0) {
    ADD_FAILURE() << "libansilove: " << ansilove_error(&ctx);
    ansilove_clean(&ctx);
    return image;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, ctx.png.buffer, static_cast<std::size_t>(ctx.png.length))) {
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
      image.width = static_cast<int>(png.width);
      image.height = static_cast<int>(png.height);
      for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        image.pixels.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    }
  }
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
  for (int i = 0; i < PICTURE_RECORDS; ++i)
    glyphs.cells[i % PICTURE_COLUMNS][i / PICTURE_COLUMNS] = {static_cast<std::uint16_t>(i / 256 % 15 + 1),
                                                               static_cast<std::uint16_t>(i % 256)};
  pictures.push_back(glyphs);
  return pictures;
}

class DrawnByAnsilove : public InTemporaryFolder {};

}  // namespace

TEST_F(DrawnByAnsilove, XbinShowsOurFontAndPaletteExactly) {
  for (const Picture& picture : pictures_to_draw()) {
    Diagnostics diagnostics;
    Image image = drawn_by_ansilove(write_format(Format::XBIN, picture, {}, diagnostics), ansilove_xbin, PICTURE_COLUMNS);
    ASSERT_EQ(image.width, PICTURE_COLUMNS * GLYPH_WIDTH);
    ASSERT_EQ(image.height, PICTURE_ROWS * GLYPH_HEIGHT);
    for (int row = 0; row < PICTURE_ROWS; ++row)
      for (int column = 0; column < PICTURE_COLUMNS; ++column) {
        const Cell& cell = picture.cells[column][row];
        const GlyphRows& glyph = vga_font()[cell.glyph];
        for (int y = 0; y < GLYPH_HEIGHT; ++y)
          for (int x = 0; x < GLYPH_WIDTH; ++x) {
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
    for (auto& column : shown.cells)
      for (Cell& cell : column)
        if (cell.glyph < 32 || cell.glyph == 127) cell.glyph = 'x';
    Diagnostics diagnostics;
    Image ansi = drawn_by_ansilove(write_format(Format::ANSI, shown, {}, diagnostics), ansilove_ansi, PICTURE_COLUMNS);
    // Binary text has a blank column more, as its SAUCE record says.
    Image bin = drawn_by_ansilove(write_format(Format::BIN, shown, {}, diagnostics), ansilove_binary, PICTURE_COLUMNS + 1);
    ASSERT_EQ(bin.height, PICTURE_ROWS * GLYPH_HEIGHT);
    ASSERT_GE(bin.width, PICTURE_COLUMNS * GLYPH_WIDTH);
    // libansilove draws ANSI art down to its last row written: the blank
    // rows below it are left to the reader.
    ASSERT_LE(ansi.height, bin.height);
    for (int y = 0; y < bin.height; ++y)
      for (int x = 0; x < PICTURE_COLUMNS * GLYPH_WIDTH; ++x) {
        const Cell& cell = shown.cells[x / GLYPH_WIDTH][y / GLYPH_HEIGHT];
        std::uint32_t pixel = bin.at(x, y);
        ASSERT_TRUE(pixel == vga_rgb(0) || pixel == vga_rgb(cell.colour)) << x << "," << y;
        ASSERT_EQ(y < ansi.height ? ansi.at(x, y) : vga_rgb(0), pixel) << x << "," << y;
      }
  }
}
