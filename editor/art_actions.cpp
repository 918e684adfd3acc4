/*
 * Turns keys, pasted text and mouse reports into edits of the piece and changes of the cursor,
 * colours, brush and tool. The question asked almost everywhere is state.painting(): with no tool
 * active the input draws straight on the document, otherwise it goes to the active tool or does
 * nothing. A key's edit is applied as a step of its own, while a paste and a mouse drag send
 * theirs through apply_to_stroke, which gathers them in one open step of the history that has to
 * be closed at the end. Helpers build an Edit from the document as it stands, so each edit must be
 * applied before the next is built.
 */
#include "art_actions.h"

#include <algorithm>

#include "art_charsets.h"
#include "art_keys.h"
#include "art_mode_view.h"
#include "piece_edits.h"
#include "tool.h"

namespace {

ArtCell pen_with(const EditorState& state, int code) {
  return {static_cast<std::uint16_t>(code), static_cast<std::uint8_t>(state.current_colour),
          static_cast<std::uint8_t>(state.current_background)};
}

// While painting, the place is held within the piece. With a tool active the target is turned into
// a distance from the cursor, since move_tool takes columns and rows to go and not a place.
void move_cursor(EditorState& state, ArtPlace to) {
  if (state.painting())
    state.cursor = state.held_in_document(to);
  else
    move_tool(state, to.column - state.cursor.column, to.row - state.cursor.row);
}

// The arrows' step: in half-block pixels, up and down by half a cell, but
// for a block or a paste, which are of whole cells.
void step_cursor(EditorState& state, ArtStep step) {
  // Told by the address of the tool, so these must be the shared tool objects and not copies of
  // them.
  const bool of_cells = state.tool == &BLOCK_TOOL || state.tool == &PASTE_TOOL;
  if (!state.art.half_blocks || step.rows == 0 || of_cells) {
    move_cursor(state, {state.cursor.column + step.columns, state.cursor.row + step.rows});
    return;
  }
  // Rows are counted in pixels, two to a cell: a piece of 25 rows has pixels 0 to 49. From row 3,
  // upper half (pixel 6), a step down gives pixel 7, which is still row 3 but the lower half; the
  // next gives 8, row 4, upper half. The inner max keeps the upper bound from falling below 0,
  // which std::clamp does not allow.
  const int pixel = std::clamp(state.cursor_pixel().row + step.rows, 0, std::max(0, state.document.rows * 2 - 1));
  state.cursor.row = pixel / 2;
  state.art.cursor_lower = pixel % 2 == 1;
}

// Space in half-block pixels: the pixel under the cursor in the foreground.
void paint_pixel(EditorState& state) {
  apply_step(state, pixels_to(state.document, {state.cursor_pixel()}, state.current_colour));
}

bool drawing_ellipse(const EditorState& state) {
  return state.tool == &ELLIPSE_TOOL || state.tool == &FILLED_ELLIPSE_TOOL;
}

// Symmetry: none, then the vertical centre line, then both, then none.
Symmetry next_symmetry(Symmetry symmetry) {
  switch (symmetry) {
    case Symmetry::NONE: return Symmetry::LEFT_RIGHT;
    case Symmetry::LEFT_RIGHT: return Symmetry::FOUR_WAYS;
    case Symmetry::FOUR_WAYS: break;
  }
  return Symmetry::NONE;
}

// The cells of the cursor's row from `from` on, each taking the cell `shift`
// columns left of it (right for a negative shift), blank where there is none.
Edit row_shifted(const EditorState& state, int from, int shift) {
  // Insert mode calls this with the column after the cursor and shift 1, Delete with the cursor's
  // column and shift -1. With the cursor at column 5, inserting gives column 6 the cell of column
  // 5 and drops the row's last cell; deleting gives column 5 the cell of column 6 and leaves the
  // last column blank. The sources are read from the unchanged document, so the order of the loop
  // cannot smear a cell along the row.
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
// How a key's edit is made: a step of its own, or a part of a paste's step.
using StepMaker = void (*)(EditorState&, const Edit&);

void put_character(EditorState& state, int code, StepMaker make_step = apply_step) {
  Edit edit;
  // The shift starts right of the cursor, because the cursor's own cell is written by the
  // character added next.
  if (state.art.insert_mode) edit = row_shifted(state, state.cursor.column + 1, 1);
  edit.cells.insert(edit.cells.begin(), {state.cursor, pen_with(state, code)});
  make_step(state, changing_only(state.document, std::move(edit)));
  state.current_brush = code;
  // At the last column the cursor stays where it is, so the next character typed replaces this
  // one; text does not wrap to the next row.
  state.cursor.column = std::min(state.cursor.column + 1, state.document.columns - 1);
}

// Enter: the first column of the next row; on the last row the piece takes
// a row more, as far as the readers read.
void new_line(EditorState& state, StepMaker make_step = apply_step) {
  // On row 24 of a 25-row piece the edit asks for 26 rows and no cells. The cursor is moved only
  // after that step, so that it is held against the new height; where the size is not allowed, it
  // is held in the piece as it was.
  const ArtSize taller{state.document.columns, state.document.rows + 1};
  if (state.cursor.row + 1 >= state.document.rows && piece_size_allowed(state.document, taller))
    make_step(state, Edit{taller, {}});
  state.cursor = state.held_in_document({0, state.cursor.row + 1});
}

ToolOutcome clear_block(const EditorState& state) {
  return {cells_to(state.document, block_places(state), BLANK_ART_CELL)};
}

void block_command(EditorState& state, ToolCommand command) { run_command(state, BLOCK_TOOL, command); }

bool block_marked(const EditorState& state) { return state.tool == &BLOCK_TOOL; }

// Adding count before the remainder keeps a step back from going negative: colour 0 with step -1
// of 16 gives 15. It holds for a colour from 0 up and a step no lower than -count.
void step_colour(int& colour, int step, int count) { colour = (colour + step + count) % count; }

bool writing_letters(const EditorState& state) { return state.tool == &BIG_LETTERS_TOOL; }

void undo_or_redo(EditorState& state, bool redoing) {
  // An active tool is left before the history moves, so that its unfinished work does not lie over
  // a document changed beneath it.
  if (!state.painting()) leave_tool(state);
  if (redoing)
    redo(state);
  else
    undo(state);
}

// The brush at each of `centres` as its kind makes each cell it covers,
// `back` the right button's stroke; the places in `covered` are left out,
// and those brushed are added to them.
Edit brushed_at(const EditorState& state, const std::vector<ArtPlace>& centres, bool back,
                std::vector<ArtPlace>& covered) {
  Edit edit;
  // A cell's new look is made from its present one, so brushing it twice in a stroke could build
  // on the first result. The covered list prevents that: a place enters it when first brushed and
  // is passed over afterwards, within this call and in later ones given the same list.
  for (ArtPlace place : brush_cover(state, centres)) {
    if (std::find(covered.begin(), covered.end(), place) != covered.end()) continue;
    covered.push_back(place);
    edit.cells.push_back(
        {place, brushed(state.document.at(place.column, place.row), state.pen_cell(), state.brush.kind, back)});
  }
  return changing_only(state.document, std::move(edit));
}

void brush_at_cursor(EditorState& state, bool back) {
  if (!state.painting()) return;
  // The list starts empty for each key press, so pressing again brushes the same cells anew,
  // unlike a mouse drag, which keeps one list for the whole stroke.
  std::vector<ArtPlace> covered;
  apply_step(state, brushed_at(state, {state.cursor}, back, covered));
}

// A row or a column, as the key's step goes, put in or taken out at the
// cursor's; the cursor stays within the piece.
void change_lines(EditorState& state, const ArtKey& key, bool insert) {
  if (!state.painting()) return;
  // The direction of the arrow does not matter, only whether it goes up and down (a row) or
  // sideways (a column).
  const Axis axis = key.step.rows != 0 ? Axis::ROW : Axis::COLUMN;
  const int at = axis == Axis::ROW ? state.cursor.row : state.cursor.column;
  apply_whole_step(state, insert ? line_inserted(state.document, axis, at) : line_deleted(state.document, axis, at));
  // Taking out the last row or column would leave the cursor outside the piece, hence the hold
  // after the step.
  state.cursor = state.held_in_document(state.cursor);
}

// The block narrowed to the colours under the cursor; one starts there
// where none is marked.
void mask_block(EditorState& state) {
  if (state.painting()) use_tool(state, BLOCK_TOOL);
  // Asked again rather than put in an else: the block may have been started on the line above.
  // With some other tool active neither line does anything.
  if (block_marked(state)) state.block_mask = state.document.at(state.cursor.column, state.cursor.row);
}
// The codes below 32, DEL, and the second control range from 0x80 to 0x9F.
bool control_character(char32_t c) { return c < 32 || c == 127 || (c >= 0x80 && c < 0xA0); }

}  // namespace

EditorState art_editor_state(ArtPiece piece) {
  EditorState state;
  state.mode = EditorMode::ART;
  state.document = std::move(piece);
  start_drawing(state);
  return state;
}

void start_big_letters(EditorState& state) {
  if (!state.painting()) return;
  state.art.letters.clear();
  use_tool(state, BIG_LETTERS_TOOL);
}

// Goes by way of the Unicode character, as the same number can mean different characters in two
// code pages. Code 165 is ą in code page 852 but Ñ in 437, so typing ą in a piece of code page 437
// gives -1 and not 165.
int typed_code(const ArtPiece& piece, int code) {
  return code_page_code(piece.code_page, code_page_glyph(CodePage::CP852, static_cast<std::uint8_t>(code)));
}

ArtEffect art_key(EditorState& state, int first, int second, KeyModifiers modifiers) {
  // A message on the status row thus lasts until the next key, even one that has no action.
  state.art.status.clear();
  FoundArtKey found = find_art_key(first, second, modifiers);
  if (!found.key) return ArtEffect::NONE;
  const ArtKey& key = *found.key;
  // A copy from before the action: the cases below may move state.cursor and still count from
  // where it stood.
  const ArtPlace cursor = state.cursor;
  const int last_column = state.document.columns - 1, last_row = state.document.rows - 1;
  switch (key.action) {
    case ArtAction::TYPE:
      if (writing_letters(state)) {
        // Big letters keep their text as Unicode characters, so it is not limited here to what the
        // piece's code page has.
        state.art.letters += code_page_glyph(CodePage::CP852, static_cast<std::uint8_t>(first));
        break;
      }
      // Space in half-block pixels is taken here even when a tool is active, and then does
      // nothing. Painting a pixel leaves the cursor in place, unlike typing a character.
      if (state.art.half_blocks && first == ' ') {
        if (state.painting()) paint_pixel(state);
      } else if (int code = typed_code(state.document, first); code >= 0 && state.painting()) put_character(state, code);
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
      if (writing_letters(state) && !state.art.letters.empty()) state.art.letters.pop_back();
      // Backspace blanks the cell to the left without pulling the rest of the row along, in insert
      // mode too. In column 0 it does nothing.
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
    case ArtAction::MOVE:
      // A plain arrow ends the round shape that a marking arrow asks for below, so the last arrow
      // pressed decides it.
      state.art.round = false;
      step_cursor(state, key.step);
      break;
    case ArtAction::MARK:
      if (drawing_ellipse(state)) {
        state.art.round = true;
      } else if (state.painting()) {
        // The block is begun before the cursor steps, so that it starts from the cell the cursor
        // is leaving.
        use_tool(state, BLOCK_TOOL);
      }
      step_cursor(state, key.step);
      break;
    case ArtAction::ROW_START: move_cursor(state, {0, cursor.row}); break;
    case ArtAction::ROW_END: move_cursor(state, {last_column, cursor.row}); break;
    case ArtAction::PAGE_UP:
      // The view moves by its own height along with the cursor, which so keeps its row on the
      // screen: with 25 rows shown, top 30 and cursor 40 become 5 and 15. Near the top the view
      // stops at 0.
      state.viewport.top = std::max(0, state.viewport.top - state.viewport.rows);
      move_cursor(state, {cursor.column, cursor.row - state.viewport.rows});
      break;
    case ArtAction::PAGE_DOWN:
      // The last top that still fills the view: 75 for 100 rows with 25 shown, and 0 for a piece
      // shorter than the view.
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
    case ArtAction::COPY:
    case ArtAction::CUT:
      // Without a block there is nothing new for the clipboard, so no CLIPBOARD effect is
      // returned. With one, the command runs first, because the editor's loop reads
      // state.clipboard on getting the effect.
      if (!block_marked(state)) break;
      block_command(state, key.action == ArtAction::COPY ? copy_block : cut_block);
      return ArtEffect::CLIPBOARD;
    case ArtAction::CHAT: return ArtEffect::CHAT;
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
    case ArtAction::HALF_BLOCKS:
      state.art.half_blocks = !state.art.half_blocks;
      // Both halves go back to the upper one on every switch, so no lower half is left over from
      // the last time.
      state.art.cursor_lower = state.art.anchor_lower = false;
      break;
    case ArtAction::ELLIPSE: use_tool(state, ELLIPSE_TOOL); break;
    case ArtAction::FILLED_ELLIPSE: use_tool(state, FILLED_ELLIPSE_TOOL); break;
    case ArtAction::SYMMETRY: state.art.symmetry = next_symmetry(state.art.symmetry); break;
    // The value found with the key counts from 0, the brush size from 1.
    case ArtAction::BRUSH_SIZE: state.brush.size = found.value + 1; break;
    case ArtAction::BRUSH_SHAPE:
      state.brush.shape = state.brush.shape == BrushShape::SQUARE ? BrushShape::ROUND : BrushShape::SQUARE;
      break;
    case ArtAction::BRUSH_KIND:
      // Steps through the kinds and wraps after the last, which needs them numbered from 0 without
      // gaps and BRUSH_KINDS equal to their number.
      state.brush.kind = static_cast<BrushKind>((static_cast<int>(state.brush.kind) + 1) % BRUSH_KINDS);
      break;
    case ArtAction::BRUSH_PAINT: brush_at_cursor(state, false); break;
    case ArtAction::BRUSH_BACK: brush_at_cursor(state, true); break;
    case ArtAction::INSERT_LINE: change_lines(state, key, true); break;
    case ArtAction::DELETE_LINE: change_lines(state, key, false); break;
    case ArtAction::PIECE_SIZE: return ArtEffect::PIECE_SIZE;
    case ArtAction::REPLACE_COLOUR: return ArtEffect::REPLACE_COLOUR;
    case ArtAction::MASK_COLOUR: mask_block(state); break;
    case ArtAction::TRANSPARENT_STAMPS: state.art.transparent_stamps = !state.art.transparent_stamps; break;
    case ArtAction::BIG_LETTERS:
      // With no font yet the dialog comes first; it starts the big letters itself once a font is
      // found.
      if (state.painting() && !state.art.letter_font) return ArtEffect::LETTER_FONT;
      if (state.painting())
        start_big_letters(state);
      else
        use_tool(state, BIG_LETTERS_TOOL);
      break;
    case ArtAction::LETTER_FONT: return ArtEffect::LETTER_FONT;
    case ArtAction::ESCAPE:
      // Esc works in two stages: it first leaves the active tool, and only with none active asks
      // for the editor to end.
      if (state.painting()) return ArtEffect::END;
      leave_tool(state);
      break;
  }
  return ArtEffect::NONE;
}

void art_paste(EditorState& state, std::u32string_view text) {
  state.art.status.clear();
  if (writing_letters(state)) {
    for (char32_t c : text)
      if (!control_character(c)) state.art.letters += c;
    return;
  }
  if (!state.painting()) return;
  // A mouse stroke may still be under way. Its step is closed and the stroke dropped, so that the
  // paste becomes a step of its own and later drags do not carry on the old stroke.
  if (state.history.step_open()) close_stroke_step(state);
  state.stroke = {};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == '\r' || c == '\n') {
      // Skips the LF of a CR LF pair, which would otherwise make a second new line. A lone CR or a
      // lone LF counts as one.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      new_line(state, apply_to_stroke);
    } else if (!control_character(c)) {
      const int code = code_page_code(state.document.code_page, c);
      put_character(state, code >= 0 ? code : '?', apply_to_stroke);
    }
  }
  // Undone, the cursor goes back to where the paste began.
  if (state.history.step_open()) state.history.close_step();
}

void art_mouse(EditorState& state, const MouseEvent& event, int screen_columns) {
  const bool left = event.button == MouseButton::LEFT, right = event.button == MouseButton::RIGHT;
  // The palette is asked first, so a report on it never reaches the piece or a tool.
  if (std::optional<int> colour = palette_colour_at(state, screen_columns, event.column, event.row)) {
    if (event.action != MouseAction::PRESS) return;
    if (left) state.current_colour = *colour;
    // The palette can show more colours than the piece has backgrounds; the right button passes
    // over those.
    if (right && *colour < background_count(state.document)) state.current_background = *colour;
    return;
  }
  const Viewport& view = state.viewport;
  // With no stroke active only a press inside the view counts. Once one is active, drags and
  // releases outside the view are taken too, held to the piece, so a stroke can run past the edge
  // and still end.
  if (!state.stroke.active && (!view.on_screen(event.column, event.row) || event.action != MouseAction::PRESS)) return;
  const ArtPlace place = state.held_in_document(view.place_at(event.column, event.row));
  // Whether the report tells which half of the cell is meant; if not, the half the cursor already
  // has is used.
  const bool pointed = state.art.half_blocks && event.half != CellHalf::UNKNOWN;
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
      if (pointed) state.art.cursor_lower = event.half == CellHalf::LOWER;
      // A press paints nothing yet: it marks the stroke active, notes whether the right button
      // began it, and keeps the place the first drag starts from.
      state.stroke = {true, right, place};
      state.stroke_brushed.clear();
      break;
    case MouseAction::DRAG: {
      // A click moves the cursor; a drag paints from where it was pressed,
      // in half-block pixels along the pixels pointed at where they are told.
      ArtPlace from = state.stroke.last, to = place;
      if (pointed) {
        // Read before the cursor's half is overwritten on the next line, since it is the pixel the
        // last report left. The target then counts in pixels as well: row 3, lower half, is pixel
        // row 7.
        from = state.cursor_pixel();
        state.art.cursor_lower = event.half == CellHalf::LOWER;
        to = {place.column, place.row * 2 + (state.art.cursor_lower ? 1 : 0)};
      }
      std::vector<ArtPlace> places = line_after(from, to);
      // The line leaves out its starting point, painted already by the drag before. While no step
      // is open nothing has been painted, so the pressed place itself is added.
      if (!state.history.step_open()) places.insert(places.begin(), from);
      if (state.art.half_blocks) {
        // Else the pixels of the cursor's half; the right button's in the background.
        if (!pointed)
          for (ArtPlace& at : places) at.row = at.row * 2 + (state.art.cursor_lower ? 1 : 0);
        const int colour = state.stroke.erasing ? state.current_background : state.current_colour;
        apply_to_stroke(state, pixels_to(state.document, places, colour));
      } else {
        // The stroke's own list of brushed places is passed, so crossing a cell again in the same
        // drag leaves it as first brushed.
        apply_to_stroke(state, brushed_at(state, places, state.stroke.erasing, state.stroke_brushed));
      }
      state.stroke.last = state.cursor = place;
      break;
    }
    case MouseAction::RELEASE:
      state.stroke.active = false;
      // A click without a drag has opened no step, so there is none to close and the history stays
      // as it was.
      if (state.history.step_open()) close_stroke_step(state);
      break;
  }
}
