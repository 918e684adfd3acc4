/*
 * Draws a picture's document cell by cell at a given offset, and the frame around panel and
 * canvas. Picture columns and rows count from 1 here, as screen positions do, while the document's
 * cells count from 0.
 */
#include "picture_screen.h"

#include "console.h"
#include "picture_document.h"

void show_picture_cell(const ArtPiece& piece, int offset, int column, int row) {
  const ArtCell& cell = piece.at(column - 1, row - 1);
  goto_xy(column + offset, canvas_y(row));
  set_text_color(colour_word(cell) & 0xFF);
  write_char(cell.code & 0xFF);
}

void render_picture(const ArtPiece& piece, int offset, int delay) {
  for (int row = 1; row <= PICTURE_ROWS; ++row) {
    for (int column = 1; column <= PICTURE_COLUMNS; ++column) {
      show_picture_cell(piece, offset, column, row);
      delay_ms(delay);
    }
    write_line();
  }
}

// The panel left of the canvas and the canvas, each inside a double line.
void draw_frame() {
  // The left border is column 1, the panel 2 to 24, the middle border 25, the canvas 26 to 78 and
  // the right border 79.
  constexpr int PANEL_WIDTH = CANVAS_OFFSET - 2;
  auto border = [](std::uint8_t left, std::uint8_t middle, std::uint8_t right) {
    write_char(left);
    write_run(PANEL_WIDTH, 205);
    write_char(middle);
    write_run(PICTURE_COLUMNS, 205);
    write_char(right);
    write_line();
  };
  set_text_color(7);
  // Drawn from wherever the cursor stands, while the sides and the bottom go to fixed places; they
  // meet only if it starts at the top left.
  border(201, 203, 187);
  for (int row = 0; row < PICTURE_ROWS; ++row) {
    write_char(186);
    write_line();
  }
  for (int column : {CANVAS.left - 1, CANVAS.right + 1})
    for (int row = CANVAS.top; row <= CANVAS.bottom; ++row) {
      goto_xy(column, row);
      write_char(186);
    }
  goto_xy(1, CANVAS.bottom + 1);
  border(200, 202, 188);
}
