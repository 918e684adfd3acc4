/*
 * Works out which cells the active tool shows over the picture and paints them on the screen
 * alone. The list last painted stays in the session's shown_over, which tells the next call what
 * to hand back to the picture. A tool with nothing to show gives an empty list, so the same path
 * also takes an old overlay away.
 */
#include "overlay.h"

#include "console.h"
#include "tools.h"

namespace {

constexpr std::uint8_t MARKED_GROUND = 7 << 4;  // light grey

// The attribute set_text_color gives a colour word's low byte.
std::uint8_t attr_of_colour(std::uint16_t colour) {
  std::uint8_t low = colour & 0xFF;
  // Colours above 15 blink: 20 becomes colour 4 with the blink bit, on a black ground.
  return static_cast<std::uint8_t>((low & 0x0F) | (low > 15 ? ATTR_BLINK : 0));
}

OverlaidCell shown_as(const ChangedCell& change) {
  return {change.place, static_cast<std::uint8_t>(change.cell.glyph & 0xFF), attr_of_colour(change.cell.colour)};
}

OverlaidCell marked(Place place, const Cell& cell) {
  // A glyph in black would become readable on the grey ground though the picture shows nothing
  // there, so the cell is marked as a blank.
  if (looks_black(cell)) return {place, ' ', MARKED_GROUND};
  return {place, static_cast<std::uint8_t>(cell.glyph & 0xFF),
          static_cast<std::uint8_t>(attr_of_colour(cell.colour) | MARKED_GROUND)};
}

void show_overlaid(const OverlaidCell& cell) {
  put_cell(canvas_x(cell.place.column), canvas_y(cell.place.row), {cell.code, cell.attr});
}

// A control code draws nothing where the picture is drawn: its cell shows
// blank, as on the canvas the picture was drawn on.
void show_picture_again(Place place) {
  std::uint8_t code = picture.at(place.column, place.row).glyph & 0xFF;
  if (code != 7 && code != 8 && code != 10 && code != 13) return show_picture_cell(CANVAS_OFFSET, place.column, place.row);
  goto_xy(canvas_x(place.column), canvas_y(place.row));
  set_text_color(0);
  write_char(' ');
}

}  // namespace

Overlay overlay_of(const DrawingSession& session) {
  Overlay overlay;
  if (is_shape(session.tool)) {
    const Cell pen = pen_cell(session);
    for (Place place : shape_places(session.tool, session.anchor, session.cursor))
      overlay.push_back(shown_as({place, pen}));
  } else if (session.tool == Tool::BLOCK) {
    const Area area = session.block();
    for (int row = area.top; row <= area.bottom; ++row)
      for (int column = area.left; column <= area.right; ++column)
        overlay.push_back(marked({column, row}, session.picture.at(column, row)));
  } else if (session.tool == Tool::PASTE) {
    for (const ChangedCell& cell : floating_cells(session)) overlay.push_back(shown_as(cell));
  }
  return overlay;
}

void show_overlay(DrawingSession& session) {
  // With nothing to show and nothing to take away, the text background is left untouched too.
  if (session.tool == Tool::PAINTING && session.shown_over.empty()) return;
  Overlay now = overlay_of(session);
  // Places count from 1, hence the extra column and row; index 0 stays unused.
  bool covered[PICTURE_COLUMNS + 1][PICTURE_ROWS + 1] = {};
  for (const OverlaidCell& cell : now) covered[cell.place.column][cell.place.row] = true;
  // Cells in both lists are skipped here, as the loop below paints over them anyway.
  for (const OverlaidCell& cell : session.shown_over)
    if (!covered[cell.place.column][cell.place.row]) show_picture_again(cell.place);
  for (const OverlaidCell& cell : now) show_overlaid(cell);
  set_text_background(0);
  session.shown_over = std::move(now);
}
