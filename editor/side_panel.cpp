/*
 * Draws the panel's fixed legend and then updates the colour marker and the pen sign in place. The
 * colour digits and their markers take their positions from the drawing key table, while the other
 * texts stand at fixed cells. Text colour and cursor are left as last set, so a caller that goes
 * on writing must set its own.
 */
#include "side_panel.h"

#include "console.h"
#include "drawing_keys.h"
#include "editor.h"

namespace {

// The colour digits 1-9 stand on this row, each above its marker.
constexpr int COLOUR_DIGITS_ROW = 6;

constexpr std::uint8_t MARKER = 24;         // ↑
constexpr std::uint8_t ERASER_MARKER = 27;  // ←
constexpr std::uint8_t PEN_DOWN_SIGN = 31;  // ▼
constexpr std::uint8_t PEN_UP_SIGN = 30;    // ▲

}  // namespace

void draw_side_panel() {
  goto_xy(8, 2);
  const int TITLE_COLOURS[] = {9, 12, 11, 13, 14};
  for (int i = 0; i < 5; ++i) {
    set_text_color(TITLE_COLOURS[i]);
    write_char("BAZGR"[i]);
  }
  set_text_color(15);
  write_char(' ');
  write_text(VERSION);

  // The literal is split because the d would otherwise be read as another digit of the hex escape;
  // the c of the last legend line likewise.
  write_at(2, 4, "  p\xA9" "dzle: q");
  write_char(219);
  write_text(" w");
  write_char(176);
  write_text(" e");
  write_char(178);
  write_text(" r");
  write_char(177);
  write_line();

  write_at(2, 6, "  kolory: ");
  for (const DrawingKey& key : drawing_keys()) {
    if (key.action != DrawingAction::CHOOSE_COLOUR || key.sign.row != COLOUR_DIGITS_ROW) continue;
    set_text_color(key.value);
    goto_xy(key.sign.first_column, key.sign.row);
    write_char(static_cast<std::uint8_t>(key.code));
  }
  write_char(' ');
  set_text_color(15);
  write_char('a');
  write_char(PEN_DOWN_SIGN);

  write_at(2, 8, "   gumka: 0");
  write_at(2, 10, " wyczy\x98\x86: c");
  write_at(2, 12, " wyj\x98" "cie: ESC");
  // This place is fixed, not looked up, so moving the digits in the key table does not move it.
  goto_xy(18, 7);
  write_char(MARKER);
}

void erase_colour_markers() {
  // A full block in black blanks the marker cell whatever stood there.
  set_text_color(0);
  for (const DrawingKey& key : drawing_keys()) {
    if (key.action != DrawingAction::CHOOSE_COLOUR) continue;
    goto_xy(key.marker.first_column, key.marker.row);
    write_char(219);
  }
}

void show_colour_marker(int colour) {
  const DrawingKey* key = key_of_colour(colour);
  // Looked up before erasing, so a colour without a key leaves the present marker standing.
  if (!key) return;
  erase_colour_markers();
  set_text_color(15);
  goto_xy(key->marker.first_column, key->marker.row);
  write_char(colour == 0 ? ERASER_MARKER : MARKER);
}

void show_pen_indicator(bool pen_down) {
  goto_xy(23, 6);
  set_text_color(pen_down ? 15 : 8);
  write_char(pen_down ? PEN_DOWN_SIGN : PEN_UP_SIGN);
}
