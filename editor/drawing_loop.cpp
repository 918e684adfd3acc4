#include "drawing_loop.h"

#include "console.h"
#include "drawing_keys.h"
#include "picture_screen.h"
#include "side_panel.h"
#include "tools.h"

namespace {

// One of count places from 1, stepped by step and wrapped round at the ends.
int wrapped(int place, int step, int count) { return (place - 1 + step + count) % count + 1; }

// One step of the cursor, round the canvas's edges; with the pen down the
// cell moved onto is painted.
void move(DrawingSession& session, int columns, int rows) {
  session.cursor = {wrapped(session.cursor.column, columns, PICTURE_COLUMNS),
                    wrapped(session.cursor.row, rows, PICTURE_ROWS)};
  if (session.pen_down)
    apply(session, painted_cells(session, session.current_colour), CursorAfter::BESIDE_PAINTED_CELL);
  else
    show_cursor(session);
}

// The picture is not shown again: the blank canvas already looks like
// cleared cells.
void clear_drawing(DrawingSession& session) {
  Changes cleared = clear_cells(session);
  record_changes(session, cleared, true);
  close_step(session);
  clear_window();
  draw_frame();
  draw_side_panel();
  store_cells(session.picture, cleared);
  session.pen_down = true;
  if (session.current_colour == 0) session.current_colour = 15;
  pen_back(session);
}

// False for the key that ends the loop.
bool act(DrawingSession& session, const DrawingKey& key) {
  switch (key.action) {
    case DrawingAction::CHOOSE_COLOUR:
      session.current_colour = static_cast<std::int16_t>(key.value);
      show_colour_marker(session.current_colour);
      pen_back(session);
      break;
    case DrawingAction::FLIP_PEN:
      session.pen_down = !session.pen_down;
      show_pen_indicator(session.pen_down);
      pen_back(session);
      break;
    case DrawingAction::CLEAR: clear_drawing(session); break;
    case DrawingAction::CHOOSE_BRUSH: session.current_brush = static_cast<std::int16_t>(key.value); break;
    case DrawingAction::UNDO: undo(session); break;
    case DrawingAction::REDO: redo(session); break;
    case DrawingAction::MOVE_UP: move(session, 0, -1); break;
    case DrawingAction::MOVE_DOWN: move(session, 0, 1); break;
    case DrawingAction::MOVE_LEFT: move(session, -1, 0); break;
    case DrawingAction::MOVE_RIGHT: move(session, 1, 0); break;
    case DrawingAction::END_DRAWING: return false;
  }
  return true;
}

// The mouse onto canvas cells: the cursor goes to the last of them and, with
// the pen down, they are painted, in the stroke's one step.
void stroke_onto(DrawingSession& session, const Changes& cells) {
  if (cells.empty()) return;
  session.cursor = cells.back().place;
  if (!session.pen_down) return show_cursor(session);
  record_changes(session, cells);
  write_cells(session, cells);
  pen_back(session, CursorAfter::BESIDE_PAINTED_CELL);
}

void end_stroke(DrawingSession& session) {
  if (session.stroke.active && session.history.step_open()) close_step(session);
  session.stroke.active = false;
}

// False when the report ends the loop: a click on the sign of Esc.
bool on_mouse(DrawingSession& session, const MouseEvent& event) {
  bool painting_button = event.button == MouseButton::LEFT || event.button == MouseButton::RIGHT;
  Place place{picture_column(event.column), picture_row(event.row)};
  switch (event.action) {
    case MouseAction::PRESS:
      if (!painting_button) return true;
      end_stroke(session);
      if (on_canvas(event.column, event.row)) {
        session.stroke = {true, event.button == MouseButton::RIGHT, place};
        session.cursor = place;
        stroke_onto(session, painted_cells(session, stroke_colour(session)));
      } else if (const DrawingKey* key = key_of_sign(event.column, event.row);
                 key && event.button == MouseButton::LEFT) {
        return act(session, *key);
      }
      return true;
    case MouseAction::DRAG:
      if (session.stroke.active && painting_button) {
        Changes cells = stroke_cells(session, place);
        session.stroke.last = place;
        stroke_onto(session, cells);
      }
      return true;
    case MouseAction::RELEASE:
      end_stroke(session);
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

void drawing_loop(DrawingSession& session) {
  start_drawing(session);
  MouseReporting reporting;
  show_cursor(session);
  // Both codes of an extended key pass through the key table; the second,
  // its scan code, finds only the keys that take scan codes.
  bool scan_code = false;
  for (bool going_on = true; going_on;) {
    int code = read_input();
    if (is_mouse_code(code)) {
      going_on = on_mouse(session, mouse_event_of(code));
      continue;
    }
    end_stroke(session);
    if (const DrawingKey* key = drawing_key(code, scan_code)) going_on = act(session, *key);
    scan_code = code == 0 && !scan_code;
  }
  end_stroke(session);
}
