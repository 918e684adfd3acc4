/*
 * Changes the picture, the undo history and the screen together, so that the three agree. An
 * ordinary change goes through apply, which records the old cells, closes the step, stores and
 * shows the new cells, then redraws the tool's overlay. Undo and redo take their cells from the
 * history and skip the recording.
 */
#include "drawing_session.h"

#include "console.h"
#include "overlay.h"

void start_drawing(DrawingSession& session) {
  session.cursor = START_CURSOR;
  session.current_brush = START_BRUSH;
  session.current_colour = START_COLOUR;
  session.pen_down = true;
  session.picture_modified = false;
  session.history.forget();
  session.tool = Tool::PAINTING;
  session.anchor = {};
  session.stroke = {};
  session.shown_over.clear();
}

void record_changes(DrawingSession& session, const Changes& changes, bool whole_canvas) {
  // An open step is added to, which keeps a whole mouse stroke in one undo; whole_canvas counts
  // only when the step is begun here.
  if (!session.history.step_open()) session.history.begin_step(whole_canvas);
  // The old cell is read from the picture here, so recording has to come before the new cells are
  // stored.
  for (const ChangedCell& change : changes)
    session.history.record(change, session.picture.at(change.place.column, change.place.row));
  session.picture_modified = true;
}

void close_step(DrawingSession& session) { session.history.end_step(session.cursor); }

void store_cells(Picture& picture, const Changes& changes) {
  for (const ChangedCell& change : changes) picture.at(change.place.column, change.place.row) = change.cell;
}

void write_cells(DrawingSession& session, const Changes& changes) {
  store_cells(session.picture, changes);
  for (const ChangedCell& change : changes) show_picture_cell(CANVAS_OFFSET, change.place.column, change.place.row);
}

void show_cursor(const DrawingSession& session) { goto_xy(session.cursor_x(), session.cursor_y()); }

void pen_back(const DrawingSession& session, CursorAfter after) {
  set_text_color(session.current_colour);
  if (after == CursorAfter::ON_CURSOR) show_cursor(session);
}

void apply(DrawingSession& session, Changes changes, CursorAfter after) {
  if (!changes.empty()) {
    record_changes(session, changes);
    close_step(session);
    write_cells(session, changes);
    show_overlay(session);
  }
  pen_back(session, after);
}

namespace {

// After an undo or a redo: modified only while a step stays done.
void put_back(DrawingSession& session, const HistoryMove& move) {
  // A clear touched the frame's whole inside, so its cells are stored first and the canvas is then
  // rendered once.
  if (move.whole_canvas) {
    store_cells(session.picture, move.cells);
    render_picture(CANVAS_OFFSET, 0);
  } else {
    write_cells(session, move.cells);
  }
  session.cursor = move.cursor;
  session.picture_modified = session.history.steps_done() > 0;
  show_overlay(session);
  pen_back(session);
}

}  // namespace

void undo(DrawingSession& session) {
  HistoryMove move;
  if (session.history.undo(move)) put_back(session, move);
}

void redo(DrawingSession& session) {
  HistoryMove move;
  if (session.history.redo(move)) put_back(session, move);
}
