#include "drawing_loop.h"

#include <cstdlib>

#include "console.h"
#include "drawing_state.h"
#include "keys.h"
#include "picture.h"
#include "picture_screen.h"
#include "side_panel.h"
#include "undo.h"

std::int16_t cursor_x = 28;
std::int16_t cursor_y = 4;
std::int16_t current_brush = 177;
std::int16_t current_colour = 15;
bool pen_down = true;
bool picture_modified = false;

namespace {

constexpr int CANVAS_LEFT = 26, CANVAS_RIGHT = 78, CANVAS_TOP = 2, CANVAS_BOTTOM = 23;
constexpr int CANVAS_OFFSET = 25;

UndoHistory history;

// A mouse stroke, press to release: one step however many cells it paints.
struct Stroke {
  bool active = false;
  bool erasing = false;  // the right button paints black
  int last_x = 0, last_y = 0;
};

Stroke stroke;

void cursor_back() { goto_xy(cursor_x, cursor_y); }

bool on_canvas(int x, int y) {
  return x >= CANVAS_LEFT && x <= CANVAS_RIGHT && y >= CANVAS_TOP && y <= CANVAS_BOTTOM;
}

// Paints the cell under the cursor, as a step open in the history.
void paint(std::uint16_t colour) {
  int column = cursor_x - CANVAS_OFFSET, row = cursor_y - 1;
  Cell after{colour, static_cast<std::uint16_t>(current_brush)};
  history.record(column, row, picture.at(column, row), after);
  picture_modified = true;
  set_cell(column, row, after.colour, after.glyph);
  cursor_back();
  set_text_color(colour);
  write_char(current_brush);
}

// The cell moved onto is painted when the pen is down.
void move() {
  if (pen_down) {
    history.begin_step();
    paint(current_colour);
    history.end_step(cursor_x, cursor_y);
  } else {
    cursor_back();
  }
}

void clear_drawing() {
  history.begin_step(true);
  const Cell cleared{CLEAR_COLOUR, CLEAR_GLYPH};
  for (int row = 1; row <= PICTURE_ROWS; ++row)
    for (int column = 1; column <= PICTURE_COLUMNS; ++column)
      if (!(picture.at(column, row) == cleared)) history.record(column, row, picture.at(column, row), cleared);
  history.end_step(cursor_x, cursor_y);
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

void show_cell(int column, int row) {
  const Cell& cell = picture.at(column, row);
  goto_xy(column + CANVAS_OFFSET, row + 1);
  set_text_color(cell.colour & 0xFF);
  write_glyph(cell.glyph & 0xFF);
}

void put_back(const CellChange& change, const Cell& cell, bool shown_later) {
  set_cell(change.column, change.row, cell.colour, cell.glyph);
  if (!shown_later) show_cell(change.column, change.row);
}

// After an undo or a redo: the canvas shown where the step changed it, the
// cursor where the step was made, the pen's colour as it was, and modified
// only while a step stays done.
void after_history_move(const UndoStep& step) {
  if (step.whole_canvas)
    for (int row = 1; row <= PICTURE_ROWS; ++row)
      for (int column = 1; column <= PICTURE_COLUMNS; ++column) show_cell(column, row);
  cursor_x = static_cast<std::int16_t>(step.cursor_x);
  cursor_y = static_cast<std::int16_t>(step.cursor_y);
  picture_modified = history.steps_done() > 0;
  set_text_color(current_colour);
  cursor_back();
}

void undo() {
  UndoStep step;
  if (!history.undo(step)) return;
  for (std::size_t i = step.last; i-- > step.first;)
    put_back(history.change(i), history.change(i).before, step.whole_canvas);
  after_history_move(step);
}

void redo() {
  UndoStep step;
  if (!history.redo(step)) return;
  for (std::size_t i = step.first; i < step.last; ++i)
    put_back(history.change(i), history.change(i).after, step.whole_canvas);
  after_history_move(step);
}

// Acts on one code; false for Esc, which ends the loop.
bool on_key(int code) {
  if (int colour = colour_of_key(code); colour >= 0) {
    current_colour = colour;
    show_colour_marker(current_colour);
    set_text_color(current_colour);
    cursor_back();
    return true;
  }
  switch (code) {
    case 27: return false;
    case 'a': case 'A':
      pen_down = !pen_down;
      show_pen_indicator(pen_down);
      set_text_color(current_colour);
      cursor_back();
      break;
    case 'c': case 'C':
      clear_drawing();
      break;
    case 'u': undo(); break;
    case 'U': redo(); break;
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
  return true;
}

// The mouse onto a canvas cell: the cursor goes there and, with the pen
// down, paints it.
void stroke_onto(int x, int y) {
  cursor_x = static_cast<std::int16_t>(x);
  cursor_y = static_cast<std::int16_t>(y);
  if (!pen_down) return cursor_back();
  if (!history.step_open()) history.begin_step();
  paint(stroke.erasing ? 0 : current_colour);
  set_text_color(current_colour);
}

// Every cell of the straight line after the last reported one, so a fast
// drag leaves no gaps; the part off the canvas paints nothing.
void stroke_to(int x, int y) {
  int dx = std::abs(x - stroke.last_x), dy = -std::abs(y - stroke.last_y);
  int step_x = stroke.last_x < x ? 1 : -1, step_y = stroke.last_y < y ? 1 : -1;
  int error = dx + dy;
  for (int cx = stroke.last_x, cy = stroke.last_y; cx != x || cy != y;) {
    int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      cx += step_x;
    }
    if (twice <= dx) {
      error += dx;
      cy += step_y;
    }
    if (on_canvas(cx, cy)) stroke_onto(cx, cy);
  }
  stroke.last_x = x;
  stroke.last_y = y;
}

void end_stroke() {
  if (stroke.active && history.step_open()) history.end_step(cursor_x, cursor_y);
  stroke.active = false;
}

// False when the report ends the loop: a click on the sign of Esc.
bool on_mouse(const MouseEvent& event) {
  bool painting_button = event.button == MouseButton::LEFT || event.button == MouseButton::RIGHT;
  switch (event.action) {
    case MouseAction::PRESS:
      if (!painting_button) return true;
      end_stroke();
      if (on_canvas(event.column, event.row)) {
        stroke = {true, event.button == MouseButton::RIGHT, event.column, event.row};
        stroke_onto(event.column, event.row);
      } else if (int key = key_of_sign(event.column, event.row); key >= 0 && event.button == MouseButton::LEFT) {
        return on_key(key);
      }
      return true;
    case MouseAction::DRAG:
      if (stroke.active && painting_button) stroke_to(event.column, event.row);
      return true;
    case MouseAction::RELEASE:
      end_stroke();
      return true;
  }
  return true;
}

// Mouse reports are asked for while the loop runs and no longer on any way out.
struct MouseReporting {
  MouseReporting() { set_mouse_reporting(true); }
  ~MouseReporting() { set_mouse_reporting(false); }
};

}  // namespace

void drawing_loop() {
  cursor_x = 28;
  cursor_y = 4;
  current_brush = 177;
  current_colour = 15;
  pen_down = true;
  picture_modified = false;
  history.forget();
  stroke = {};
  MouseReporting reporting;
  goto_xy(28, 4);
  for (bool going_on = true; going_on;) {
    int code = read_input();
    if (is_mouse_code(code)) {
      going_on = on_mouse(mouse_event_of(code));
    } else {
      end_stroke();
      going_on = on_key(code);
    }
  }
  end_stroke();
}
