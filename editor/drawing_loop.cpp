#include "drawing_loop.h"

#include "console.h"
#include "drawing_state.h"
#include "keys.h"
#include "picture.h"
#include "side_panel.h"

std::int16_t cursor_x = 28;
std::int16_t cursor_y = 4;
std::int16_t current_brush = 177;
std::int16_t current_colour = 15;
bool pen_down = true;
bool picture_modified = false;

namespace {

constexpr int CANVAS_LEFT = 26, CANVAS_RIGHT = 78, CANVAS_TOP = 2, CANVAS_BOTTOM = 23;
constexpr int CANVAS_OFFSET = 25;

void cursor_back() { goto_xy(cursor_x, cursor_y); }

// The cell moved onto is painted when the pen is down.
void move() {
  if (pen_down) {
    picture_modified = true;
    set_cell(cursor_x - CANVAS_OFFSET, cursor_y - 1, current_colour, current_brush);
    cursor_back();
    set_text_color(current_colour);
    write_char(current_brush);
  } else {
    cursor_back();
  }
}

void clear_drawing() {
  clear_window();
  draw_frame();
  draw_side_panel();
  clear_picture();
  pen_down = true;
  picture_modified = true;
  cursor_back();
  if (current_colour == 0) current_colour = 15;
  set_text_color(current_colour);
}

}  // namespace

void drawing_loop() {
  cursor_x = 28;
  cursor_y = 4;
  current_brush = 177;
  current_colour = 15;
  pen_down = true;
  picture_modified = false;
  goto_xy(28, 4);
  for (int code = 0; code != 27;) {
    code = read_key();
    if (int colour = colour_of_key(code); colour >= 0) {
      current_colour = colour;
      show_colour_marker(current_colour);
      set_text_color(current_colour);
      cursor_back();
      continue;
    }
    switch (code) {
      case 'a': case 'A':
        pen_down = !pen_down;
        show_pen_indicator(pen_down);
        set_text_color(current_colour);
        cursor_back();
        break;
      case 'c': case 'C':
        clear_drawing();
        break;
      case 'q': current_brush = 219; break;
      case 'w': current_brush = 176; break;
      case 'e': current_brush = 178; break;
      case 'r': current_brush = 177; break;
      case SCAN_UP:
        cursor_y = cursor_y == CANVAS_TOP ? CANVAS_BOTTOM : cursor_y - 1;
        move();
        break;
      case SCAN_DOWN:
        cursor_y = cursor_y == CANVAS_BOTTOM ? CANVAS_TOP : cursor_y + 1;
        move();
        break;
      case SCAN_LEFT:
        cursor_x = cursor_x == CANVAS_LEFT ? CANVAS_RIGHT : cursor_x - 1;
        move();
        break;
      case SCAN_RIGHT:
        cursor_x = cursor_x == CANVAS_RIGHT ? CANVAS_LEFT : cursor_x + 1;
        move();
        break;
    }
  }
}
