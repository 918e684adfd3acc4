// The picture on the screen: where the canvas stands, drawing the picture
// cell by cell, and the double-line frame around canvas and panel.
#pragma once
#include "art.h"
#include "picture.h"
#include "screen.h"

// The editor's canvas and the viewer's picture: picture column c at screen
// column c + CANVAS_OFFSET, row r at screen row r + 1.
constexpr int CANVAS_OFFSET = 25;
// The demo beside the menu stands further left.
constexpr int DEMO_OFFSET = 14;
constexpr Window CANVAS{CANVAS_OFFSET + 1, 2, CANVAS_OFFSET + PICTURE_COLUMNS, 1 + PICTURE_ROWS};

inline bool on_canvas(int x, int y) {
  return x >= CANVAS.left && x <= CANVAS.right && y >= CANVAS.top && y <= CANVAS.bottom;
}
// The screen cell of a picture cell on the canvas, and back.
inline int canvas_x(int column) { return column + CANVAS_OFFSET; }
inline int canvas_y(int row) { return row + CANVAS.top - 1; }
inline int picture_column(int x) { return x - CANVAS_OFFSET; }
inline int picture_row(int y) { return y - CANVAS.top + 1; }

// Every cell of the picture's document from the top left, row by row, each
// followed by a wait of delay ms: the low bytes of its words as colour and
// code, the codes 7, 8, 10 and 13 acting as the controls they are.
void render_picture(const ArtPiece& piece, int offset, int delay);
// Shows one cell (column 1-53, row 1-22) where render_picture draws it, in
// its colour.
void show_picture_cell(const ArtPiece& piece, int offset, int column, int row);
void draw_frame();
