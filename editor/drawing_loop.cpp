#include "drawing_loop.h"

#include <algorithm>

#include "console.h"
#include "drawing_keys.h"
#include "help_screen.h"
#include "overlay.h"
#include "picture_screen.h"
#include "side_panel.h"
#include "tools.h"

namespace {

// One of count places from 1, stepped by step and wrapped round at the ends.
int wrapped(int place, int step, int count) { return (place - 1 + step + count) % count + 1; }

// What the tool shows over the picture as it now stands; the pen back.
void show_tool(DrawingSession& session) {
  show_overlay(session);
  pen_back(session);
}

// One step of the cursor, round the canvas's edges. While painting, with the
// pen down, the cell moved onto is painted; with a tool the cursor stretches
// or moves it, never painting.
void move(DrawingSession& session, int columns, int rows) {
  session.cursor = {wrapped(session.cursor.column, columns, PICTURE_COLUMNS),
                    wrapped(session.cursor.row, rows, PICTURE_ROWS)};
  if (session.tool != Tool::PAINTING)
    show_tool(session);
  else if (session.pen_down)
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

// A shape or a block anchored at the cursor, or the paste floating there.
void start_tool(DrawingSession& session, Tool tool) {
  session.tool = tool;
  session.anchor = session.cursor;
  show_tool(session);
}

// Back to plain painting, the cursor where it is.
void leave_tool(DrawingSession& session) {
  session.tool = Tool::PAINTING;
  show_tool(session);
}

// The shape as its preview showed it; then back to painting.
void draw_shape(DrawingSession& session) {
  Changes shape = session.tool == Tool::LINE ? line_cells(session)
                                             : rect_cells(session, session.tool == Tool::FILLED_RECTANGLE);
  leave_tool(session);
  apply(session, shape);
}

// The first press anchors the shape, the same key again draws it; while
// another tool is active it does nothing.
void shape_key(DrawingSession& session, Tool shape) {
  if (session.tool == Tool::PAINTING)
    start_tool(session, shape);
  else if (session.tool == shape)
    draw_shape(session);
}

// Enter: the shape drawn, or the paste stamped where it floats (it floats on).
void finish_tool(DrawingSession& session) {
  if (is_shape(session.tool))
    draw_shape(session);
  else if (session.tool == Tool::PASTE)
    apply(session, paste_cells(session));
}

void pick_colour(DrawingSession& session) {
  Picked taken = picked(session);
  if (taken.brush) session.current_brush = *taken.brush;
  if (taken.colour) {
    session.current_colour = *taken.colour;
    show_colour_marker(session.current_colour);
  }
  show_tool(session);
}

// False for the key that ends the loop.
bool act(DrawingSession& session, const DrawingKey& key) {
  const bool painting = session.tool == Tool::PAINTING;
  switch (key.action) {
    case DrawingAction::CHOOSE_COLOUR:
      session.current_colour = static_cast<std::int16_t>(key.value);
      show_colour_marker(session.current_colour);
      show_tool(session);
      break;
    case DrawingAction::FLIP_PEN:
      session.pen_down = !session.pen_down;
      show_pen_indicator(session.pen_down);
      pen_back(session);
      break;
    case DrawingAction::CLEAR:
      if (painting) clear_drawing(session);
      break;
    case DrawingAction::CHOOSE_BRUSH:
      session.current_brush = static_cast<std::int16_t>(key.value);
      // A shape's preview shows the brush; painting shows it nowhere.
      if (!painting) show_tool(session);
      break;
    case DrawingAction::UNDO:
      if (painting) undo(session);
      break;
    case DrawingAction::REDO:
      if (painting) redo(session);
      break;
    case DrawingAction::MOVE_UP: move(session, 0, -1); break;
    case DrawingAction::MOVE_DOWN: move(session, 0, 1); break;
    case DrawingAction::MOVE_LEFT: move(session, -1, 0); break;
    case DrawingAction::MOVE_RIGHT: move(session, 1, 0); break;
    case DrawingAction::END_DRAWING:
      if (painting) return false;
      leave_tool(session);
      break;
    case DrawingAction::FILL:
      if (painting)
        apply(session, flood_fill(session));
      else if (session.tool == Tool::BLOCK)
        apply(session, block_fill_cells(session));
      break;
    case DrawingAction::DRAW_LINE: shape_key(session, Tool::LINE); break;
    case DrawingAction::DRAW_RECTANGLE: shape_key(session, Tool::RECTANGLE); break;
    case DrawingAction::DRAW_FILLED_RECTANGLE: shape_key(session, Tool::FILLED_RECTANGLE); break;
    case DrawingAction::MARK_BLOCK:
      if (painting)
        start_tool(session, Tool::BLOCK);
      else if (session.tool == Tool::BLOCK)
        leave_tool(session);
      break;
    case DrawingAction::COPY_BLOCK:
      if (session.tool == Tool::BLOCK) session.clipboard = copied_block(session);
      break;
    case DrawingAction::CUT_BLOCK:
      if (session.tool != Tool::BLOCK) break;
      session.clipboard = copied_block(session);
      apply(session, cut_cells(session));
      break;
    case DrawingAction::MIRROR_LEFT_RIGHT:
      if (session.tool == Tool::BLOCK) apply(session, mirror_cells(session, Mirror::LEFT_RIGHT));
      break;
    case DrawingAction::MIRROR_TOP_BOTTOM:
      if (session.tool == Tool::BLOCK) apply(session, mirror_cells(session, Mirror::TOP_BOTTOM));
      break;
    case DrawingAction::PASTE:
      if (painting && !session.clipboard.cells.empty())
        start_tool(session, Tool::PASTE);
      else if (session.tool == Tool::PASTE)
        leave_tool(session);
      break;
    case DrawingAction::PICK_COLOUR: pick_colour(session); break;
    case DrawingAction::FINISH_TOOL: finish_tool(session); break;
    case DrawingAction::HELP: help_screen(); break;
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

// With a tool, the left button: a press on the canvas anchors the shape or
// the block there, or takes the paste there; the drag stretches or moves it,
// held to the canvas; the release draws the shape or stamps the paste, and
// a block stays as it was stretched.
void tool_mouse(DrawingSession& session, const MouseEvent& event) {
  Place place{std::clamp(picture_column(event.column), 1, PICTURE_COLUMNS),
              std::clamp(picture_row(event.row), 1, PICTURE_ROWS)};
  switch (event.action) {
    case MouseAction::PRESS:
      session.stroke = {true, false, place};
      session.cursor = place;
      if (session.tool != Tool::PASTE) session.anchor = place;
      return show_tool(session);
    case MouseAction::DRAG:
      if (!session.stroke.active || event.button != MouseButton::LEFT) return;
      session.cursor = place;
      return show_tool(session);
    case MouseAction::RELEASE:
      if (!session.stroke.active) return;
      session.stroke.active = false;
      session.cursor = place;
      if (session.tool == Tool::BLOCK) return show_tool(session);
      return finish_tool(session);
  }
}

// False when the report ends the loop: a click on the sign of Esc.
bool on_mouse(DrawingSession& session, const MouseEvent& event) {
  bool painting_button = event.button == MouseButton::LEFT || event.button == MouseButton::RIGHT;
  bool on_the_canvas = on_canvas(event.column, event.row);
  Place place{picture_column(event.column), picture_row(event.row)};
  if (event.action == MouseAction::PRESS && !on_the_canvas) {
    if (!painting_button) return true;
    end_stroke(session);
    const DrawingKey* key = key_of_sign(event.column, event.row);
    return key && event.button == MouseButton::LEFT ? act(session, *key) : true;
  }
  if (session.tool != Tool::PAINTING) {
    if (event.action != MouseAction::PRESS || event.button == MouseButton::LEFT) tool_mouse(session, event);
    return true;
  }
  switch (event.action) {
    case MouseAction::PRESS:
      if (!painting_button) return true;
      end_stroke(session);
      session.stroke = {true, event.button == MouseButton::RIGHT, place};
      session.cursor = place;
      stroke_onto(session, painted_cells(session, stroke_colour(session)));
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
    if (const DrawingKey* key = drawing_key(code, scan_code, session.tool != Tool::PAINTING))
      going_on = act(session, *key);
    scan_code = code == 0 && !scan_code;
  }
  end_stroke(session);
}
