#include "side_panel.h"

#include "console.h"
#include "editor.h"

namespace {

struct ColourKey {
  char key;
  int colour;
  int marker_column;
  int marker_row;
};

constexpr ColourKey COLOUR_KEYS[] = {{'1', 1, 12, 7},  {'2', 2, 13, 7},  {'3', 11, 14, 7},
                                     {'4', 12, 15, 7}, {'5', 13, 16, 7}, {'6', 14, 17, 7},
                                     {'7', 15, 18, 7}, {'8', 8, 19, 7},  {'9', 9, 20, 7},
                                     {'0', 0, 14, 8}};
// Where draw_side_panel shows a key's sign; a click there acts as that key.
// The colour digits 1-9 stand above their markers.
struct KeySign {
  int key;
  int row, first_column, last_column;
};

constexpr KeySign KEY_SIGNS[] = {{'q', 4, 12, 13}, {'w', 4, 15, 16}, {'e', 4, 18, 19},
                                 {'r', 4, 21, 22}, {'a', 6, 22, 23}, {'0', 8, 12, 12},
                                 {'c', 10, 12, 12}, {27, 12, 12, 14}};
constexpr int COLOUR_DIGITS_ROW = 6;

constexpr std::uint8_t MARKER = 24;         // ↑
constexpr std::uint8_t ERASER_MARKER = 27;  // ←
constexpr std::uint8_t PEN_DOWN_SIGN = 31;  // ▼
constexpr std::uint8_t PEN_UP_SIGN = 30;    // ▲

}  // namespace

int colour_of_key(int key) {
  for (const ColourKey& entry : COLOUR_KEYS)
    if (entry.key == key) return entry.colour;
  return -1;
}

int key_of_sign(int column, int row) {
  for (const KeySign& sign : KEY_SIGNS)
    if (row == sign.row && column >= sign.first_column && column <= sign.last_column) return sign.key;
  for (const ColourKey& entry : COLOUR_KEYS)
    if (entry.key != '0' && row == COLOUR_DIGITS_ROW && column == entry.marker_column) return entry.key;
  return -1;
}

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
  for (const ColourKey& entry : COLOUR_KEYS) {
    if (entry.key == '0') continue;
    set_text_color(entry.colour);
    write_char(entry.key);
  }
  write_char(' ');
  set_text_color(15);
  write_char('a');
  write_char(PEN_DOWN_SIGN);

  write_at(2, 8, "   gumka: 0");
  write_at(2, 10, " wyczy\x98\x86: c");
  write_at(2, 12, " wyj\x98" "cie: ESC");
  goto_xy(18, 7);
  write_char(MARKER);
}

void erase_colour_markers() {
  set_text_color(0);
  goto_xy(12, 7);
  write_run(9, 219);
  goto_xy(14, 8);
  write_char(219);
}

void show_colour_marker(int colour) {
  for (const ColourKey& entry : COLOUR_KEYS) {
    if (entry.colour != colour) continue;
    erase_colour_markers();
    set_text_color(15);
    goto_xy(entry.marker_column, entry.marker_row);
    write_char(entry.key == '0' ? ERASER_MARKER : MARKER);
    return;
  }
}

void show_pen_indicator(bool pen_down) {
  goto_xy(23, 6);
  set_text_color(pen_down ? 15 : 8);
  write_char(pen_down ? PEN_DOWN_SIGN : PEN_UP_SIGN);
}
