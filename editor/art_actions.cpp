#include "art_actions.h"

#include <algorithm>

#include "art_charsets.h"
#include "art_keys.h"
#include "art_mode_view.h"
#include "tool.h"

namespace {

ArtCell pen_with(const EditorState& state, int code) {
  return {static_cast<std::uint16_t>(code), static_cast<std::uint8_t>(state.current_colour),
          static_cast<std::uint8_t>(state.current_background)};
}

void move_cursor(EditorState& state, ArtPlace to) {
  if (state.painting())
    state.cursor = state.held_in_document(to);
  else
    move_tool(state, to.column - state.cursor.column, to.row - state.cursor.row);
}

// The cells of the cursor's row from `from` on, each taking the cell `shift`
// columns left of it (right for a negative shift), blank where there is none.
Edit row_shifted(const EditorState& state, int from, int shift) {
  Edit edit;
  const int row = state.cursor.row, columns = state.document.columns;
  for (int column = from; column < columns; ++column) {
    int source = column - shift;
    ArtCell cell = source >= 0 && source < columns ? state.document.at(source, row) : BLANK_ART_CELL;
    edit.cells.push_back({{column, row}, cell});
  }
  return edit;
}

// A character in the current colours where the cursor stands, the row
// pushed right in insert mode; then a column right. It is then what the
// mouse paints.
void put_character(EditorState& state, int code) {
  Edit edit;
  if (state.art.insert_mode) edit = row_shifted(state, state.cursor.column + 1, 1);
  edit.cells.insert(edit.cells.begin(), {state.cursor, pen_with(state, code)});
  apply_step(state, changing_only(state.document, std::move(edit)));
  state.current_brush = code;
  state.cursor.column = std::min(state.cursor.column + 1, state.document.columns - 1);
}

// Enter: the first column of the next row; on the last row the piece takes
// a row more, as far as the readers read.
void new_line(EditorState& state) {
  if (state.cursor.row + 1 >= state.document.rows && state.document.rows < ART_MAX_ROWS &&
      static_cast<long>(state.document.rows + 1) * state.document.columns <= ART_MAX_CELLS)
    apply_step(state, Edit{ArtSize{state.document.columns, state.document.rows + 1}, {}});
  state.cursor = state.held_in_document({0, state.cursor.row + 1});
}

ToolOutcome clear_block(const EditorState& state) {
  return {cells_to(state.document, area_places(state.block()), BLANK_ART_CELL)};
}

void block_command(EditorState& state, ToolCommand command) { run_command(state, BLOCK_TOOL, command); }

bool block_marked(const EditorState& state) { return state.tool == &BLOCK_TOOL; }

void step_colour(int& colour, int step, int count) { colour = (colour + step + count) % count; }

void undo_or_redo(EditorState& state, bool redoing) {
  if (!state.painting()) leave_tool(state);
  if (redoing)
    redo(state);
  else
    undo(state);
}

}  // namespace

EditorState art_editor_state(ArtPiece piece) {
  EditorState state;
  state.mode = EditorMode::ART;
  state.document = std::move(piece);
  start_drawing(state);
  return state;
}

int typed_code(const ArtPiece& piece, int code) {
  return code_page_code(piece.code_page, code_page_glyph(CodePage::CP852, static_cast<std::uint8_t>(code)));
}

ArtEffect art_key(EditorState& state, int first, int second, KeyModifiers modifiers) {
  state.art.status.clear();
  FoundArtKey found = find_art_key(first, second, modifiers);
  if (!found.key) return ArtEffect::NONE;
  const ArtKey& key = *found.key;
  const ArtPlace cursor = state.cursor;
  const int last_column = state.document.columns - 1, last_row = state.document.rows - 1;
  switch (key.action) {
    case ArtAction::TYPE:
      if (int code = typed_code(state.document, first); code >= 0 && state.painting()) put_character(state, code);
      break;
    case ArtAction::PUT_SET_CHARACTER:
      if (state.painting()) put_character(state, charset_character(state.art.character_set, found.value));
      break;
    case ArtAction::CHOOSE_SET: state.art.character_set = found.value; break;
    case ArtAction::NEW_LINE:
      if (state.painting())
        new_line(state);
      else
        finish_tool(state);
      break;
    case ArtAction::BACKSPACE:
      if (state.painting() && cursor.column > 0) {
        state.cursor.column = cursor.column - 1;
        apply_step(state, changing_only(state.document, Edit{{}, {{state.cursor, BLANK_ART_CELL}}}));
      }
      break;
    case ArtAction::DELETE:
      if (block_marked(state))
        block_command(state, clear_block);
      else if (state.painting())
        apply_step(state, changing_only(state.document, row_shifted(state, cursor.column, -1)));
      break;
    case ArtAction::INSERT_MODE: state.art.insert_mode = !state.art.insert_mode; break;
    case ArtAction::MOVE: move_cursor(state, {cursor.column + key.step.columns, cursor.row + key.step.rows}); break;
    case ArtAction::MARK:
      if (state.painting()) use_tool(state, BLOCK_TOOL);
      move_tool(state, key.step.columns, key.step.rows);
      break;
    case ArtAction::ROW_START: move_cursor(state, {0, cursor.row}); break;
    case ArtAction::ROW_END: move_cursor(state, {last_column, cursor.row}); break;
    case ArtAction::PAGE_UP:
      state.viewport.top = std::max(0, state.viewport.top - state.viewport.rows);
      move_cursor(state, {cursor.column, cursor.row - state.viewport.rows});
      break;
    case ArtAction::PAGE_DOWN:
      state.viewport.top = std::clamp(state.viewport.top + state.viewport.rows, 0,
                                      std::max(0, state.document.rows - state.viewport.rows));
      move_cursor(state, {cursor.column, cursor.row + state.viewport.rows});
      break;
    case ArtAction::TOP: move_cursor(state, {cursor.column, 0}); break;
    case ArtAction::BOTTOM: move_cursor(state, {cursor.column, last_row}); break;
    case ArtAction::FOREGROUND_NEXT: step_colour(state.current_colour, 1, 16); break;
    case ArtAction::FOREGROUND_PREVIOUS: step_colour(state.current_colour, -1, 16); break;
    case ArtAction::BACKGROUND_NEXT: step_colour(state.current_background, 1, background_count(state.document)); break;
    case ArtAction::BACKGROUND_PREVIOUS:
      step_colour(state.current_background, -1, background_count(state.document));
      break;
    case ArtAction::PICK: use_tool(state, COLOUR_PICKER_TOOL); break;
    case ArtAction::UNDO: undo_or_redo(state, false); break;
    case ArtAction::REDO: undo_or_redo(state, true); break;
    case ArtAction::SAVE: return ArtEffect::SAVE;
    case ArtAction::SAVE_AS: return ArtEffect::SAVE_AS;
    case ArtAction::SAUCE: return ArtEffect::SAUCE;
    case ArtAction::HELP: return ArtEffect::HELP;
    case ArtAction::CHAT: return ArtEffect::CHAT;
    case ArtAction::COPY: block_command(state, copy_block); break;
    case ArtAction::CUT: block_command(state, cut_block); break;
    case ArtAction::FILL:
      if (block_marked(state))
        block_command(state, fill_block);
      else
        use_tool(state, FLOOD_FILL_TOOL);
      break;
    case ArtAction::MIRROR_LEFT_RIGHT: block_command(state, mirror_left_right); break;
    case ArtAction::MIRROR_TOP_BOTTOM: block_command(state, mirror_top_bottom); break;
    case ArtAction::PASTE: use_tool(state, PASTE_TOOL); break;
    case ArtAction::LINE: use_tool(state, LINE_TOOL); break;
    case ArtAction::RECTANGLE: use_tool(state, RECTANGLE_TOOL); break;
    case ArtAction::FILLED_RECTANGLE: use_tool(state, FILLED_RECTANGLE_TOOL); break;
    case ArtAction::ESCAPE:
      if (state.painting()) return ArtEffect::END;
      leave_tool(state);
      break;
  }
  return ArtEffect::NONE;
}

void art_mouse(EditorState& state, const MouseEvent& event, int screen_columns) {
  const bool left = event.button == MouseButton::LEFT, right = event.button == MouseButton::RIGHT;
  if (std::optional<int> colour = palette_colour_at(state, screen_columns, event.column, event.row)) {
    if (event.action != MouseAction::PRESS) return;
    if (left) state.current_colour = *colour;
    if (right && *colour < background_count(state.document)) state.current_background = *colour;
    return;
  }
  const Viewport& view = state.viewport;
  if (!state.stroke.active && (!view.on_screen(event.column, event.row) || event.action != MouseAction::PRESS)) return;
  const ArtPlace place = state.held_in_document(view.place_at(event.column, event.row));
  if (!state.painting()) {
    if (event.action == MouseAction::PRESS && left)
      tool_press(state, place);
    else if (event.action == MouseAction::DRAG)
      tool_drag(state, place);
    else if (event.action == MouseAction::RELEASE)
      tool_release(state, place);
    return;
  }
  switch (event.action) {
    case MouseAction::PRESS:
      if (!left && !right) return;
      state.cursor = place;
      state.stroke = {true, right, place};
      break;
    case MouseAction::DRAG: {
      // A click moves the cursor; a drag paints from where it was pressed.
      std::vector<ArtPlace> places = line_after(state.stroke.last, place);
      if (!state.history.step_open()) places.insert(places.begin(), state.stroke.last);
      ArtCell cell = state.stroke.erasing ? BLANK_ART_CELL : pen_with(state, state.current_brush);
      apply_to_stroke(state, cells_to(state.document, places, cell));
      state.stroke.last = state.cursor = place;
      break;
    }
    case MouseAction::RELEASE:
      state.stroke.active = false;
      if (state.history.step_open()) close_stroke_step(state);
      break;
  }
}
