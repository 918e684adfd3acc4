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
constexpr int TOOL_NAME_COLOUR = 14, TOOL_KEY_COLOUR = 15, TOOL_TEXT_COLOUR = 7;

bool control_code(std::uint8_t code) { return code == 7 || code == 8 || code == 10 || code == 13; }

void tool_row(int row, const char* key, const char* does) {
  set_text_color(TOOL_KEY_COLOUR);
  write_at(TOOL_X, row, key);
  set_text_color(TOOL_TEXT_COLOUR);
  write_char(' ');
  write_text(does);
}

void show_tool_rows(const Tool* tool) {
  set_text_color(0);
  for (int row = TOOL_ROW; row < TOOL_ROW + TOOL_ROWS; ++row) {
    goto_xy(TOOL_X, row);
    write_run(TOOL_WIDTH, ' ');
  }
  if (!tool) return;
  set_text_color(TOOL_NAME_COLOUR);
  write_at(TOOL_X, TOOL_ROW, tool->name);
  if (tool->enter_does) tool_row(TOOL_ROW + 1, "Enter", tool->enter_does);
  if (tool->esc_does) tool_row(TOOL_ROW + 2, "Esc", tool->esc_does);
}

// What the active tool shows over the canvas, cell by cell.
std::vector<std::optional<ScreenCell>> overlay_looks(const EditorState& state) {
  const Viewport& view = state.viewport;
  std::vector<std::optional<ScreenCell>> looks(static_cast<std::size_t>(view.columns) * view.rows);
  for (const ShownCell& cell : tool_overlay(state))
    if (view.shows(cell.place))
      looks[static_cast<std::size_t>(cell.place.row - view.top) * view.columns + cell.place.column - view.left] =
          cell.look;
  return looks;
}

void put_look(int x, int y, const ScreenCell& look, CanvasCell& shown) {
  if (shown.look == look) return;
  put_cell(x, y, look);
  shown.look = look;
}

// One canvas cell brought up to the state: what a tool shows over it; else
// a changed cell as render_picture writes it, a control code acting and
// drawing nothing; else, where a tool showed something, the cell as it looks.
void draw_canvas_cell(const EditorState& state, int column, int row, const std::optional<ScreenCell>& over,
                      CanvasCell& shown) {
  const Viewport& view = state.viewport;
  const ArtCell& cell = state.document.at(view.left + column, view.top + row);
  const bool changed = !(cell == shown.cell);
  const int x = view.x + column, y = view.y + row;
  if (over)
    put_look(x, y, *over, shown);
  else if (changed && control_code(cell.code & 0xFF))
    show_picture_cell(state.document, view.x - view.left - 1, view.left + column + 1, view.top + row + 1);
  else if (changed || shown.overlaid)
    put_look(x, y, picture_look(cell), shown);
  shown.cell = cell;
  shown.overlaid = over.has_value();
}

}  // namespace

Viewport picture_viewport() {
  return {.left = 0, .top = 0, .x = CANVAS.left, .y = CANVAS.top, .columns = PICTURE_COLUMNS, .rows = PICTURE_ROWS};
}

ScreenCell picture_look(const ArtCell& cell) {
  const ScreenCell look = cell_look(cell);
  return control_code(look.code) ? ScreenCell{' ', 0} : look;
}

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
  if (screen.canvases_redrawn != view.canvases_redrawn) {
    render_picture(state.document, CANVAS_OFFSET, 0);
    view.canvas = fresh_view(state).canvas;
    view.canvases_redrawn = screen.canvases_redrawn;
  }
  const std::vector<std::optional<ScreenCell>> over = overlay_looks(state);
  const int columns = state.viewport.columns;
  for (std::size_t i = 0; i < over.size(); ++i)
    draw_canvas_cell(state, static_cast<int>(i) % columns, static_cast<int>(i) / columns, over[i], view.canvas[i]);
  if (screen.markers_shown != view.markers_shown) {
    show_colour_marker(screen.marked_colour);
    view.markers_shown = screen.markers_shown;
  }
  if (state.pen_down != view.pen_down) show_pen_indicator(view.pen_down = state.pen_down);
  if (state.tool != view.tool) show_tool_rows(view.tool = state.tool);
  set_text_color(state.current_colour);
  const ScreenSpot cursor = screen.text_cursor.value_or(ScreenSpot{state.cursor_x(), state.cursor_y()});
  goto_xy(cursor.x, cursor.y);
}
