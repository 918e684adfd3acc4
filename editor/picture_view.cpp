/*
 * Brings the picture mode's screen up to date by comparing the state with a record of what was
 * last drawn. Clears and whole redraws come first and renew that record; then come the cells the
 * input changed, the tool's overlay, the panel's signs, and last the text colour and cursor.
 * Counters in the state tell of events that comparing values would miss, such as a second clear.
 * The record holds only while the canvas is drawn through these routines.
 */
#include "picture_view.h"

#include <optional>

#include "console.h"
#include "picture_document.h"
#include "picture_screen.h"
#include "side_panel.h"
#include "tool.h"

namespace {

// The panel's rows that say what the active tool is, and what Enter and Esc
// do with it.
constexpr int TOOL_ROW = 14, TOOL_ROWS = 3, TOOL_X = 3, TOOL_WIDTH = CANVAS_OFFSET - 1 - TOOL_X;
constexpr int TOOL_NAME_COLOUR = 14, TOOL_TEXT_COLOUR = 7;

bool control_code(std::uint8_t code) { return code == 7 || code == 8 || code == 10 || code == 13; }

void tool_row(int row, const char* key, const char* does) {
  write_at(TOOL_X, row, key);
  write_char(' ');
  write_text(does);
}

// Blanks all the rows first, so that a shorter text leaves nothing of the longer one before it,
// and no tool leaves them empty.
void show_tool_rows(const Tool* tool) {
  set_text_color(0);
  for (int row = TOOL_ROW; row < TOOL_ROW + TOOL_ROWS; ++row) {
    goto_xy(TOOL_X, row);
    write_run(TOOL_WIDTH, ' ');
  }
  if (!tool) return;
  set_text_color(TOOL_NAME_COLOUR);
  write_at(TOOL_X, TOOL_ROW, tool->name);
  set_text_color(TOOL_TEXT_COLOUR);
  if (tool->enter_does) tool_row(TOOL_ROW + 1, "Enter", tool->enter_does);
  if (tool->esc_does) tool_row(TOOL_ROW + 2, "Esc", tool->esc_does);
}

// `shown.look` must follow what is put on the screen: a cell written past it could later be
// skipped as already right.
void put_look(int x, int y, const ScreenCell& look, CanvasCell& shown) {
  if (shown.look == look) return;
  put_cell(x, y, look);
  shown.look = look;
}

// The place must lie in the viewport, which the callers check with `shows`. With 53 columns from
// 0, column 2 of row 2 is index 2 * 53 + 2 = 108.
std::size_t canvas_index(const Viewport& view, ArtPlace place) {
  return static_cast<std::size_t>(place.row - view.top) * view.columns + place.column - view.left;
}

// A document cell the input changed, as render_picture writes it: a control
// code acting and drawing nothing.
void draw_changed_cell(const EditorState& state, ArtPlace place, CanvasCell& shown) {
  const Viewport& view = state.viewport;
  const ArtCell& cell = state.document.at(place.column, place.row);
  // A place listed twice in `changed` is drawn once, as the record already matches the second
  // time.
  if (cell == shown.cell) return;
  shown.cell = cell;
  if (control_code(cell.code & 0xFF))
    show_picture_cell(state.document, view.x - view.left - 1, place.column + 1, place.row + 1);
  else
    put_look(view.screen_x(place.column), view.screen_y(place.row), picture_look(cell), shown);
}

// What the tool shows now over the canvas, and the cells again as they look
// where it showed something before and shows nothing now.
void draw_overlay(const EditorState& state, PictureView& view) {
  const Viewport& viewport = state.viewport;
  // A new turn number makes the marks of earlier draws stale without a pass to clear them. When a
  // block moves from columns 3-5 to 4-6, columns 4 and 5 carry this turn and are left alone below,
  // and only 3 gets its picture back.
  const long turn = ++view.turn;
  std::vector<std::size_t> overlaid;
  for (const ShownCell& shown : tool_overlay(state)) {
    if (!viewport.shows(shown.place)) continue;
    const std::size_t i = canvas_index(viewport, shown.place);
    put_look(viewport.screen_x(shown.place.column), viewport.screen_y(shown.place.row), shown.look, view.canvas[i]);
    view.canvas[i].overlaid_in = turn;
    overlaid.push_back(i);
  }
  for (std::size_t i : view.overlaid) {
    CanvasCell& cell = view.canvas[i];
    if (cell.overlaid_in == turn) continue;
    // Undoes canvas_index: 108 gives column 2, row 2. These count from the view's corner, so
    // `left` and `top` don't come in again.
    const int column = static_cast<int>(i) % viewport.columns, row = static_cast<int>(i) / viewport.columns;
    put_look(viewport.x + column, viewport.y + row, picture_look(cell.cell), cell);
  }
  view.overlaid = std::move(overlaid);
}

}  // namespace

Viewport picture_viewport() {
  return {.left = 0, .top = 0, .x = CANVAS.left, .y = CANVAS.top, .columns = PICTURE_COLUMNS, .rows = PICTURE_ROWS};
}

ScreenCell picture_look(const ArtCell& cell) {
  const ScreenCell look = cell_look(cell);
  return control_code(look.code) ? ScreenCell{' ', 0} : look;
}

// Reads each cell under the viewport, which must therefore lie within the document. The pen sign
// and the tool keep their defaults, so the next draw shows them if the state differs. The counters
// are copied, so that a clear already drawn isn't drawn again.
PictureView fresh_view(const EditorState& state) {
  PictureView view;
  const Viewport& viewport = state.viewport;
  view.canvas.reserve(static_cast<std::size_t>(viewport.columns) * viewport.rows);
  for (int row = viewport.top; row < viewport.top + viewport.rows; ++row)
    for (int column = viewport.left; column < viewport.left + viewport.columns; ++column) {
      const ArtCell& cell = state.document.at(column, row);
      view.canvas.push_back({cell, picture_look(cell)});
    }
  view.markers_shown = state.picture_screen.markers_shown;
  view.screens_cleared = state.picture_screen.screens_cleared;
  view.canvases_redrawn = state.picture_screen.canvases_redrawn;
  return view;
}

void draw_picture_state(const EditorState& state, PictureView& view) {
  const PictureScreenState& screen = state.picture_screen;
  if (screen.screens_cleared != view.screens_cleared) {
    clear_window();
    draw_frame();
    draw_side_panel();
    view = fresh_view(state);
  }
  // After a clear this is skipped, as fresh_view has just copied the counter.
  if (screen.canvases_redrawn != view.canvases_redrawn) {
    render_picture(state.document, CANVAS_OFFSET, 0);
    view.canvas = fresh_view(state).canvas;
    // The canvas was drawn whole without an overlay, so there is nothing left to restore under the
    // old one.
    view.overlaid.clear();
    view.canvases_redrawn = screen.canvases_redrawn;
  }
  // Must come before the overlay, which restores uncovered cells from the record updated here and
  // covers changed cells again.
  for (ArtPlace place : state.changed)
    if (state.viewport.shows(place)) draw_changed_cell(state, place, view.canvas[canvas_index(state.viewport, place)]);
  // Also runs once after the tool has gone, to take its last overlay off the canvas.
  if (state.tool || !view.overlaid.empty()) draw_overlay(state, view);
  if (screen.markers_shown != view.markers_shown) {
    show_colour_marker(screen.marked_colour);
    view.markers_shown = screen.markers_shown;
  }
  if (state.pen_down != view.pen_down) show_pen_indicator(view.pen_down = state.pen_down);
  if (state.tool != view.tool) show_tool_rows(view.tool = state.tool);
  // Comes after the panel's rows, which set text colours of their own.
  set_text_color(state.current_colour);
  const ScreenSpot cursor = screen.text_cursor.value_or(ScreenSpot{state.cursor_x(), state.cursor_y()});
  goto_xy(cursor.x, cursor.y);
}
