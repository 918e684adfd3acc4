/*
 * Makes edits to the document as undoable steps. An edit is mirrored first where a symmetry asks
 * for it, its places are noted in the state, and the history then writes it, as a step of its own
 * or into the one a mouse stroke holds open until close_stroke_step. Undo and redo go through the
 * same history and move the cursor.
 */
#include "editor_state.h"

#include "room_editing.h"

// The document and the clipboard stay, so a copied block outlives the drawing. The history and the
// clear steps, which are indices into it, must go together.
void start_drawing(EditorState& state) {
  const bool picture = state.mode == EditorMode::PICTURE;
  state.cursor = picture ? PICTURE_START_CURSOR : ArtPlace{};
  state.current_colour = picture ? START_COLOUR : 7;
  state.current_background = 0;
  state.current_brush = picture ? START_BRUSH : 219;
  state.pen_down = true;
  state.picture_modified = false;
  state.history.forget();
  state.tool = nullptr;
  state.anchor = {};
  state.brush = {};
  state.block_mask.reset();
  state.stroke = {};
  state.picture_screen = {};
  state.changed.clear();
}

namespace {

// A new step: the clears among the steps it makes no longer redoable go.
void new_step(EditorState& state) {
  // Must run before the step is made: with 3 steps done and clears at 0 and 4, the 4 goes, or a
  // later step 4 would pass for a clear.
  std::erase_if(state.picture_screen.clear_steps,
                [&](std::size_t step) { return step >= state.history.steps_done(); });
}

void note_changed(EditorState& state, const Edit& edit) {
  for (const CellChange& change : edit.cells) state.changed.push_back(change.place);
}

// What an edit draws, drawn mirrored too where the art mode's symmetry
// says; `make` then makes it.
template <typename Make>
void as_drawn(EditorState& state, const Edit& edit, Make make) {
  if (state.mode != EditorMode::ART || state.art.symmetry == Symmetry::NONE) return make(edit);
  make(mirrored_edit(state.document, edit, state.art.symmetry, state.art.half_blocks));
}

}  // namespace

void apply_whole_step(EditorState& state, const Edit& edit) {
  if (edit.empty()) return;
  note_changed(state, edit);
  new_step(state);
  state.history.apply_step(state.document, edit, state.cursor);
  state.picture_modified = true;
}

void apply_step(EditorState& state, const Edit& given) {
  as_drawn(state, given, [&state](const Edit& edit) { apply_whole_step(state, edit); });
}

void apply_to_stroke(EditorState& state, const Edit& given) {
  as_drawn(state, given, [&state](const Edit& edit) {
    if (edit.empty()) return;
    note_changed(state, edit);
    // Opened only for an edit with cells, so a stroke that paints nothing leaves no step.
    if (!state.history.step_open()) {
      new_step(state);
      state.history.open_step(state.cursor);
    }
    state.history.apply_to_open_step(state.document, edit);
    state.picture_modified = true;
  });
}

void close_stroke_step(EditorState& state) { state.history.close_step(state.cursor); }

namespace {

void put_back(EditorState& state, std::optional<ArtPlace> cursor) {
  if (!cursor) return;
  state.cursor = *cursor;
  // Undoing the only step leaves 0 done, so no save is offered; a redo sets it again.
  state.picture_modified = state.history.steps_done() > 0;
}

}  // namespace

void undo(EditorState& state) {
  if (state.room.link == RoomLink::NONE) {
    put_back(state, state.history.undo(state.document, state.changed));
    return;
  }
  // In a room one's own undo takes back one's own drawing alone.
  std::vector<ArtPlace> kept;
  auto drawn_over = [&](ArtPlace place) {
    if (!drawn_by_others(state.room, place)) return false;
    kept.push_back(place);
    return true;
  };
  put_back(state, state.history.undo(state.document, state.changed, drawn_over));
  state.room.undoing = true;
  // A place can be reported more than once; sorting brings equal ones together, so the status
  // counts each cell once.
  std::sort(kept.begin(), kept.end(), [](ArtPlace a, ArtPlace b) { return std::pair(a.row, a.column) < std::pair(b.row, b.column); });
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  if (!kept.empty()) state.art.status = kept_cells_status(kept.size());
}
void redo(EditorState& state) { put_back(state, state.history.redo(state.document, state.changed)); }
