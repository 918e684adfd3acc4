// Runs the programs on the scripted console and draws what they leave on
// the 80 x 25 screen as PNG pictures, in the VGA colours, for the README.
//   screenshot OUTPUT_FOLDER PLAY_FOLDER
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cp852.h"
#include "editor.h"
#include "palette.h"
#include "script_console.h"
#include "viewer.h"

namespace fs = std::filesystem;

namespace {

constexpr int CELL_WIDTH = 10, CELL_HEIGHT = 20;
constexpr int WIDTH = SCREEN_COLUMNS * CELL_WIDTH, HEIGHT = SCREEN_ROWS * CELL_HEIGHT;

struct Image {
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(WIDTH * HEIGHT);
  void set(int x, int y, std::uint32_t rgb) {
    if (x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT) pixels[y * WIDTH + x] = rgb;
  }
};

std::uint32_t blend(std::uint32_t a, std::uint32_t b, int alpha) {
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>((cb * alpha + ca * (255 - alpha)) / 255) << shift;
  }
  return out;
}

// Lines of the box-drawing codes: up, down, left, right, each 0, 1 single or 2 double.
struct Arms {
  int code, up, down, left, right;
};
constexpr Arms BOX[] = {{179, 1, 1, 0, 0}, {180, 1, 1, 1, 0}, {185, 2, 2, 2, 0}, {186, 2, 2, 0, 0},
                        {187, 0, 2, 2, 0}, {188, 2, 0, 2, 0}, {191, 0, 1, 1, 0}, {192, 1, 0, 0, 1},
                        {193, 1, 0, 1, 1}, {194, 0, 1, 1, 1}, {195, 1, 1, 0, 1}, {196, 0, 0, 1, 1},
                        {197, 1, 1, 1, 1}, {200, 2, 0, 0, 2}, {201, 0, 2, 0, 2}, {202, 2, 0, 2, 2},
                        {203, 0, 2, 2, 2}, {204, 2, 2, 0, 2}, {205, 0, 0, 2, 2}, {206, 2, 2, 2, 2},
                        {217, 1, 0, 1, 0}, {218, 0, 1, 0, 1}};

void fill(Image& image, int x0, int y0, int x1, int y1, std::uint32_t rgb) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) image.set(x, y, rgb);
}

bool draw_drawn_glyph(Image& image, int left, int top, std::uint8_t code, std::uint32_t fg, std::uint32_t bg) {
  int cx = left + CELL_WIDTH / 2, cy = top + CELL_HEIGHT / 2;
  switch (code) {
    case 219: fill(image, left, top, left + CELL_WIDTH, top + CELL_HEIGHT, fg); return true;
    case 220: fill(image, left, cy, left + CELL_WIDTH, top + CELL_HEIGHT, fg); return true;
    case 223: fill(image, left, top, left + CELL_WIDTH, cy, fg); return true;
    case 176: case 177: case 178: {
      int ink = code == 176 ? 1 : code == 177 ? 2 : 3;  // quarters of the dots lit
      for (int y = 0; y < CELL_HEIGHT; ++y)
        for (int x = 0; x < CELL_WIDTH; ++x) {
          int phase = (x % 2) + 2 * (y % 2);
          bool lit = ink == 2 ? (x + y) % 2 == 0 : ink == 1 ? phase == 0 || phase == 3 ? (x / 2 + y / 2) % 2 == 0 : false
                                                           : !(phase == 1 && (x / 2 + y / 2) % 2 == 0) && phase != 2;
          image.set(left + x, top + y, lit ? fg : bg);
        }
      return true;
    }
  }
  for (const Arms& arms : BOX) {
    if (arms.code != code) continue;
    auto vertical = [&](int y0, int y1, int kind) {
      if (kind == 1) fill(image, cx - 1, y0, cx + 1, y1, fg);
      if (kind == 2) {
        fill(image, cx - 3, y0, cx - 1, y1, fg);
        fill(image, cx + 1, y0, cx + 3, y1, fg);
      }
    };
    auto horizontal = [&](int x0, int x1, int kind) {
      if (kind == 1) fill(image, x0, cy - 1, x1, cy + 1, fg);
      if (kind == 2) {
        fill(image, x0, cy - 3, x1, cy - 1, fg);
        fill(image, x0, cy + 1, x1, cy + 3, fg);
      }
    };
    vertical(top, cy + 3, arms.up);
    vertical(cy - 3, top + CELL_HEIGHT, arms.down);
    horizontal(left, cx + 3, arms.left);
    horizontal(cx - 3, left + CELL_WIDTH, arms.right);
    return true;
  }
  return false;
}

class Fonts {
 public:
  Fonts() {
    FT_Init_FreeType(&library_);
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
      FT_Face face;
      if (FT_New_Face(library_, path, 0, &face) == 0) {
        FT_Set_Pixel_Sizes(face, 0, 16);
        faces_.push_back(face);
      }
    }
    if (faces_.empty()) {
      std::fprintf(stderr, "screenshot: no DejaVu fonts (Debian's fonts-dejavu-core)\n");
      std::exit(1);
    }
  }
  void draw(Image& image, int left, int top, char32_t c, std::uint32_t fg, std::uint32_t bg) {
    for (FT_Face face : faces_) {
      FT_UInt index = FT_Get_Char_Index(face, c);
      if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) continue;
      FT_GlyphSlot slot = face->glyph;
      int base = top + 15;
      for (unsigned y = 0; y < slot->bitmap.rows; ++y)
        for (unsigned x = 0; x < slot->bitmap.width; ++x) {
          int px = left + slot->bitmap_left + static_cast<int>(x), py = base - slot->bitmap_top + static_cast<int>(y);
          if (px < left || px >= left + CELL_WIDTH || py < top || py >= top + CELL_HEIGHT) continue;
          image.set(px, py, blend(bg, fg, slot->bitmap.buffer[y * slot->bitmap.pitch + x]));
        }
      return;
    }
  }

 private:
  FT_Library library_;
  std::vector<FT_Face> faces_;
};

void draw_screen(Image& image, Fonts& fonts) {
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      const ScreenCell& cell = screen().cell(column, row);
      std::uint32_t fg = vga_rgb(cell.attr & 15), bg = vga_rgb((cell.attr >> 4) & 7);
      int left = (column - 1) * CELL_WIDTH, top = (row - 1) * CELL_HEIGHT;
      fill(image, left, top, left + CELL_WIDTH, top + CELL_HEIGHT, bg);
      if (!draw_drawn_glyph(image, left, top, cell.code, fg, bg))
        fonts.draw(image, left, top, cp852_glyph(cell.code), fg, bg);
    }
}

bool write_png(const Image& image, const fs::path& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, WIDTH, HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(WIDTH * 3);
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      std::uint32_t rgb = image.pixels[y * WIDTH + x];
      row[x * 3] = rgb >> 16;
      row[x * 3 + 1] = (rgb >> 8) & 0xFF;
      row[x * 3 + 2] = rgb & 0xFF;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

std::vector<int> times(int count, const std::vector<int>& keys) {
  std::vector<int> all;
  for (int i = 0; i < count; ++i) all = all + keys;
  return all;
}

// A gallery picture opened in the editor, and a few strokes of a fence on it.
std::vector<int> drawing_keys() {
  const auto up = extended_key(72), down = extended_key(80), right = extended_key(77);
  std::vector<int> fence = keys_of("a") + times(14, down) + times(3, right) + keys_of("6qa");
  for (int post = 0; post < 4; ++post) fence = fence + times(2, up) + keys_of("a") + right + keys_of("a") + times(2, down) + right;
  return keys_of(" 2domek\r") + fence;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: screenshot OUTPUT_FOLDER PLAY_FOLDER\n");
    return 2;
  }
  fs::path output = fs::absolute(argv[1]);
  fs::create_directories(output);
  if (chdir(argv[2]) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  // The save dialog must not find the name it is shown with.
  std::string unused_name = "moj_domek";
  struct Scene {
    const char* file;
    int (*program)();
    std::vector<int> keys;
  };
  const std::vector<Scene> scenes = {
      {"menu.png", bazgr_main, keys_of(" ")},
      {"drawing.png", bazgr_main, drawing_keys()},
      {"save.png", bazgr_main, drawing_keys() + keys_of("\x1bt") + keys_of(unused_name)},
      {"viewer.png", bazgrwju_main, {}},
  };
  Fonts fonts;
  for (const Scene& scene : scenes) {
    ScriptConsole console(scene.keys);
    run_script(console, scene.program);
    Image image;
    draw_screen(image, fonts);
    if (!write_png(image, output / scene.file)) {
      std::fprintf(stderr, "screenshot: cannot write %s\n", (output / scene.file).c_str());
      return 1;
    }
    std::printf("%s\n", (output / scene.file).c_str());
  }
  return 0;
}
