#include "viewer.h"

#include <string>

#include "console.h"
#include "cp852.h"
#include "picture.h"
#include "picture_search.h"

std::int16_t picture_count = 0;

namespace {

// A name from the folder shown in code page 852, every byte as a glyph.
void write_file_name(const std::string& name) {
  for (char code : utf8_to_cp852(name)) write_glyph(static_cast<std::uint8_t>(code));
}

void show_picture(const std::string& name) {
  ++picture_count;
  draw_viewer_panel(name, picture_count, 1 + random_below(14));
  load_picture(name);
  render_picture(25, 0);
}

bool again() {
  set_text_color(15);
  write_at(8, 14, "Powtarza\x86?");
  write_at(6, 16, "(t)ak / (n)ie");
  return read_yes_no();
}

}  // namespace

void draw_viewer_panel(const std::string& name, int number, int name_colour) {
  clear_window();
  draw_frame();
  write_at(5, 23, "BAZGRWJU 0.0.1");
  set_text_color(15);
  write_at(6, 2, "Nazwa pliku:");
  goto_xy(5, 4);
  write_number(number);
  write_char(16);
  write_char(' ');
  set_text_color(name_colour);
  write_file_name(name);
}

int bazgrwju_main() {
  picture = Picture{};
  clear_window();
  randomize();
  do {
    picture_count = 0;
    PictureSearch search;
    for (auto name = search.next(); name; ) {
      show_picture(*name);
      name = search.next();
      read_key();
    }
  } while (again());
  return 0;
}
