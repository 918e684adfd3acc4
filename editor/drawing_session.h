// The drawing being made: the picture, the cursor on it, the pen, the
// history of its changes, and apply, the one way the picture is changed.
#pragma once
#include <cstdint>
#include <vector>

#include "changes.h"
#include "picture.h"
#include "picture_screen.h"
#include "undo.h"

// What the keys and the mouse do on the canvas: paint, or stretch a shape
// or a block from its anchor to the cursor, or move a paste floating at the
// cursor.
enum class Tool { PAINTING, LINE, RECTANGLE, FILLED_RECTANGLE, BLOCK, PASTE };

inline bool is_shape(Tool tool) {
  return tool == Tool::LINE || tool == Tool::RECTANGLE || tool == Tool::FILLED_RECTANGLE;
}

// A mouse stroke, press to release: one step however many cells it paints;
// with a tool, the drag that stretches or moves it.
struct Stroke {
  bool active = false;
  bool erasing = false;  // the right button paints black
  Place last;            // the cell last reported, on the canvas or off it
};

// Cells copied from the picture, row by row, to be put down again.
struct CellBlock {
  int columns = 0, rows = 0;
  std::vector<Cell> cells;
};

constexpr Place START_CURSOR{3, 3};  // screen column 28, row 4
constexpr std::int16_t START_BRUSH = 177;  // ▒
constexpr std::int16_t START_COLOUR = 15;

struct DrawingSession {
  Picture& picture;  // the program's one picture, the one the screen routines show
  Place cursor = START_CURSOR;
  std::int16_t current_brush = START_BRUSH;    // glyph written when painting
  std::int16_t current_colour = START_COLOUR;  // colour written when painting
  bool pen_down = true;                        // whether moving paints
  bool picture_modified = false;               // changed since the drawing loop started
  UndoHistory history{};
  CellBlock clipboard{};  // lasts from one drawing to the next
  Tool tool = Tool::PAINTING;
  Place anchor{};  // where the shape or the block began
  Stroke stroke{};
  Overlay shown_over{};  // what the screen shows over the picture now

  // The block between its anchor and the cursor.
  Area block() const { return Area::between(anchor, cursor); }

  // The screen column and row of the cursor on the canvas.
  int cursor_x() const { return canvas_x(cursor.column); }
  int cursor_y() const { return canvas_y(cursor.row); }
};

// Everything but the picture and the clipboard set afresh, as each drawing
// loop begins.
void start_drawing(DrawingSession& session);

// Where a change leaves the screen's cursor: on the session's cursor, or
// right of the cell just painted under it, as a painted step leaves it.
enum class CursorAfter { ON_CURSOR, BESIDE_PAINTED_CELL };

// Makes the changes one undo step: stores the cells, shows exactly those
// cells (and what the tool shows over them again), and puts the pen back (its
// colour as the text colour, the screen's cursor as `after` says). The
// picture then counts as modified. No changes make no step, and only put the
// pen back. The changes are taken by value: for a reference, std::apply
// (found in the namespace of the vector) would be the better match for a
// temporary list.
void apply(DrawingSession& session, Changes changes, CursorAfter after = CursorAfter::ON_CURSOR);

// apply's parts, for the changes that need them apart: a mouse stroke adds
// to one step from press to release, a clear draws the screen afresh instead
// of showing cells, undo and redo make no step.
//
// Adds the changes to the open step, opening one when none is.
void record_changes(DrawingSession& session, const Changes& changes, bool whole_canvas = false);
// Closes the open step, made where the cursor stands.
void close_step(DrawingSession& session);
void store_cells(Picture& picture, const Changes& changes);
// Stores the cells and shows each as render_picture does.
void write_cells(DrawingSession& session, const Changes& changes);
void pen_back(const DrawingSession& session, CursorAfter after = CursorAfter::ON_CURSOR);
void show_cursor(const DrawingSession& session);

// The last step taken back, or the last taken back done again; the cursor
// goes where that step was made, brush, colour and pen stay.
void undo(DrawingSession& session);
void redo(DrawingSession& session);
