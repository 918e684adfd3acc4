#include "drawing_loop.h"

#include <algorithm>

#include "console.h"
#include "drawing_keys.h"
#include "help_screen.h"
#include "picture_screen.h"
#include "picture_view.h"
#include "tool.h"

namespace {

// One of count places from 0, stepped by step and wrapped round at the ends.
int wrapped(int place, int step, int count) { return (place + step + count) % count; }

// The screen's cursor back on the cursor, as every key but a few leaves it.
void pen_back(EditorState& state) { state.picture_screen.text_cursor.reset(); }

// The brush's glyph in that colour on every cell the brush covers around
// `centres`.
Edit brush_glyphs(const EditorState& state, const std::vector<ArtPlace>& centres, int colour) {
  const ArtCell painted{static_cast<std::uint16_t>(state.current_brush), static_cast<std::uint8_t>(colour)};
  Edit edit;
  for (ArtPlace place : brush_cover(state, centres)) edit.cells.push_back({place, painted});
  return edit;
}

// The cells under the brush at the cursor painted in that colour, one step,
// even where they already hold it; the screen's cursor then stands right of
// the cursor.
void paint_at_cursor(EditorState& state, int colour) {
  apply_step(state, brush_glyphs(state, {state.cursor}, colour));
  state.picture_screen.text_cursor = ScreenSpot{state.cursor_x() + 1, state.cursor_y()};
}

// One step of the cursor. While painting it goes round the canvas's edges
// and, with the pen down, paints the cell moved onto; with a tool it stops
// at the edges and stretches or moves the tool, never painting.
void move(EditorState& state, int columns, int rows) {
  if (!state.painting()) {
    move_tool(state, columns, rows);
    return pen_back(state);
  }
  state.cursor = {wrapped(state.cursor.column, columns, state.document.columns),
                  wrapped(state.cursor.row, rows, state.document.rows)};
  if (state.pen_down)
    paint_at_cursor(state, state.current_colour);
  else
    pen_back(state);
}

// Every cell cleared, one step (made even when all were clear), the screen
// drawn afresh, the pen down, black becoming white.
void clear_drawing(EditorState& state) {
  const std::size_t step = state.history.steps_done();
  apply_step(state, cells_to(state.document, area_places({0, 0, state.document.columns - 1, state.document.rows - 1}),
                             BLANK_ART_CELL));
  if (state.history.steps_done() > step) state.picture_screen.clear_steps.push_back(step);
  state.picture_modified = true;
  ++state.picture_screen.screens_cleared;
  state.picture_screen.marked_colour = 15;
  state.pen_down = true;
  if (state.current_colour == 0) state.current_colour = 15;
  pen_back(state);
}

bool is_clear_step(const EditorState& state, std::size_t step) {
  const auto& clears = state.picture_screen.clear_steps;
  return std::find(clears.begin(), clears.end(), step) != clears.end();
}

// Undo and redo: a clear taken back or done again draws the canvas whole.
void step_back(EditorState& state) {
  if (state.history.steps_done() == 0) return;
  if (is_clear_step(state, state.history.steps_done() - 1)) ++state.picture_screen.canvases_redrawn;
  undo(state);
  pen_back(state);
}

void step_again(EditorState& state) {
  if (!state.history.can_redo()) return;
  if (is_clear_step(state, state.history.steps_done())) ++state.picture_screen.canvases_redrawn;
  redo(state);
  pen_back(state);
}

// False for the key that ends the loop.
bool act(EditorState& state, const DrawingKey& key) {
  const bool painting = state.painting();
  switch (key.action) {
    case DrawingAction::CHOOSE_COLOUR:
      state.current_colour = key.value;
      state.picture_screen.marked_colour = key.value;
      ++state.picture_screen.markers_shown;
      pen_back(state);
      break;
    case DrawingAction::FLIP_PEN:
      state.pen_down = !state.pen_down;
      pen_back(state);
      break;
    case DrawingAction::CLEAR:
      if (painting) clear_drawing(state);
      break;
    case DrawingAction::CHOOSE_BRUSH:
      state.current_brush = key.value;
      // A shape's preview shows the brush; painting shows it nowhere.
      if (!painting) pen_back(state);
      break;
    case DrawingAction::UNDO:
      if (painting) step_back(state);
      break;
    case DrawingAction::REDO:
      if (painting) step_again(state);
      break;
    case DrawingAction::MOVE_UP: move(state, 0, -1); break;
    case DrawingAction::MOVE_DOWN: move(state, 0, 1); break;
    case DrawingAction::MOVE_LEFT: move(state, -1, 0); break;
    case DrawingAction::MOVE_RIGHT: move(state, 1, 0); break;
    case DrawingAction::END_DRAWING:
      if (painting) return false;
      leave_tool(state);
      pen_back(state);
      break;
    case DrawingAction::USE_TOOL:
      if (use_tool(state, *key.tool)) pen_back(state);
      break;
    case DrawingAction::TOOL_COMMAND:
      if (state.tool != key.tool) break;
      run_command(state, *key.tool, key.command);
      if (key.command == copy_block || key.command == cut_block)
        copy_to_clipboard(block_text(state.clipboard, state.document.code_page));
      // A copy shows nothing; every other command puts the pen back.
      if (key.command != copy_block) pen_back(state);
      break;
    case DrawingAction::FINISH_TOOL:
      if (!state.tool->finish) break;
      finish_tool(state);
      pen_back(state);
      break;
    case DrawingAction::HELP: help_screen(); break;
    case DrawingAction::BRUSH_SIZE:
      state.brush.size = std::clamp(state.brush.size + key.value, 1, LARGEST_BRUSH);
      break;
  }
  return true;
}

// The mouse onto canvas cells: the cursor goes to the last of them and, with
// the pen down, the brush paints them in the stroke's colour (black for the
// right button), in the stroke's one step.
void stroke_onto(EditorState& state, const std::vector<ArtPlace>& cells) {
  if (cells.empty()) return;
  state.cursor = cells.back();
  if (!state.pen_down) return pen_back(state);
  apply_to_stroke(state, brush_glyphs(state, cells, state.stroke.erasing ? 0 : state.current_colour));
  state.picture_screen.text_cursor = ScreenSpot{state.cursor_x() + 1, state.cursor_y()};
}

void end_stroke(EditorState& state) {
  if (state.stroke.active && state.history.step_open()) close_stroke_step(state);
  state.stroke.active = false;
}

// The cells of the line from the stroke's last cell to `to` that are in
// the document.
std::vector<ArtPlace> stroke_cells(const EditorState& state, ArtPlace to) {
  std::vector<ArtPlace> cells = line_after(state.stroke.last, to);
  std::erase_if(cells, [&](ArtPlace place) { return !state.in_document(place); });
  return cells;
}

// With a tool, the left button drives it, held to the canvas.
void tool_mouse(EditorState& state, const MouseEvent& event) {
  const ArtPlace place = state.held_in_document(state.viewport.place_at(event.column, event.row));
  switch (event.action) {
    case MouseAction::PRESS:
      tool_press(state, place);
      return pen_back(state);
    case MouseAction::DRAG:
      if (!state.stroke.active || event.button != MouseButton::LEFT) return;
      tool_drag(state, place);
      return pen_back(state);
    case MouseAction::RELEASE:
      if (!state.stroke.active) return;
      tool_release(state, place);
      return pen_back(state);
  }
}

// False when the report ends the loop: a click on the sign of Esc.
bool on_mouse(EditorState& state, const MouseEvent& event) {
  const bool painting_button = event.button == MouseButton::LEFT || event.button == MouseButton::RIGHT;
  const bool on_the_canvas = state.viewport.on_screen(event.column, event.row);
  const ArtPlace place = state.viewport.place_at(event.column, event.row);
  if (event.action == MouseAction::PRESS && !on_the_canvas) {
    if (!painting_button) return true;
    end_stroke(state);
    const DrawingKey* key = key_of_sign(event.column, event.row);
    return key && event.button == MouseButton::LEFT ? act(state, *key) : true;
  }
  if (!state.painting()) {
    if (event.action != MouseAction::PRESS || event.button == MouseButton::LEFT) tool_mouse(state, event);
    return true;
  }
  switch (event.action) {
    case MouseAction::PRESS: {
      if (!painting_button) return true;
      end_stroke(state);
      state.stroke = {true, event.button == MouseButton::RIGHT, place};
      stroke_onto(state, {place});
      return true;
    }
    case MouseAction::DRAG:
      if (state.stroke.active && painting_button) {
        std::vector<ArtPlace> cells = stroke_cells(state, place);
        state.stroke.last = place;
        stroke_onto(state, cells);
      }
      return true;
    case MouseAction::RELEASE:
      end_stroke(state);
      return true;
  }
  return true;
}

// Mouse reports and marked pastes are asked for while the loop runs and no
// longer on any way out: pasted text is no command.
struct MouseReporting {
  MouseReporting() {
    set_mouse_reporting(true);
    set_bracketed_paste(true);
  }
  ~MouseReporting() {
    set_bracketed_paste(false);
    set_mouse_reporting(false);
  }
};

}  // namespace

void drawing_loop(EditorState& state) {
  start_drawing(state);
  state.viewport = picture_viewport();
  PictureView view = fresh_view(state);
  MouseReporting reporting;
  goto_xy(state.cursor_x(), state.cursor_y());
  // Both codes of an extended key pass through the key table; the second,
  // its scan code, finds only the keys that take scan codes.
  bool scan_code = false;
  for (bool going_on = true; going_on;) {
    int code = read_input();
    if (is_pasted(code)) continue;  // dropped: the picture takes no text
    start_input(state);
    if (is_mouse_code(code)) {
      going_on = on_mouse(state, mouse_event_of(code));
    } else {
      end_stroke(state);
      if (const DrawingKey* key = drawing_key(code, scan_code, !state.painting())) going_on = act(state, *key);
      scan_code = code == 0 && !scan_code;
    }
    if (going_on) draw_picture_state(state, view);
  }
  end_stroke(state);
}
