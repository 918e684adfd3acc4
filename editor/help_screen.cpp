/*
 * Turns the table of drawing keys into lines of help and shows them in a box until a key comes.
 * The cells under the box, the text colours and the cursor are saved before the box is drawn and
 * written back afterwards. Saving, drawing and placing the cursor each work out the box's height
 * from the number of lines, so these sums must agree.
 */
#include "help_screen.h"

#include <string_view>

#include "console.h"
#include "drawing_keys.h"

namespace {

// The box, screen columns and rows; its lines stand in two columns.
constexpr int BOX_LEFT = 3, BOX_RIGHT = 78, BOX_TOP = 2;
constexpr int KEYS_WIDTH = 6;
constexpr int COLUMN_WIDTH = (BOX_RIGHT - BOX_LEFT - 3) / 2;
constexpr int BOX_COLOUR = 1, BORDER_COLOUR = 15, KEYS_COLOUR = 14, TEXT_COLOUR = 15;
constexpr const char* TITLE = " BAZGR: klawisze rysowania ";
constexpr const char* CLOSING = " dowolny klawisz wraca do rysunku ";

std::string key_name(const DrawingKey& key) { return key.label ? key.label : std::string(1, char(key.code)); }

// Rounds up, so an odd last line gets a row of its own: 5 lines take 3 rows, 3 on the left and 2
// on the right.
int rows_of(const std::vector<HelpLine>& lines) { return static_cast<int>(lines.size() + 1) / 2; }

// Counts one screen column a byte, so the text must be in a single-byte code page. The 27
// characters of TITLE in the box's 76 columns start at column 3 + 24 = 27.
void write_centred(int row, const std::string& text) {
  write_at(BOX_LEFT + (BOX_RIGHT - BOX_LEFT + 1 - static_cast<int>(text.size())) / 2, row, text);
}

void draw_box(const std::vector<HelpLine>& lines) {
  const int bottom = BOX_TOP + rows_of(lines) + 1;
  set_text_background(BOX_COLOUR);
  set_text_color(BORDER_COLOUR);
  for (int row = BOX_TOP; row <= bottom; ++row) {
    bool edge = row == BOX_TOP || row == bottom;
    goto_xy(BOX_LEFT, row);
    write_char(edge ? (row == BOX_TOP ? 201 : 200) : 186);
    write_run(BOX_RIGHT - BOX_LEFT - 1, edge ? 205 : ' ');
    write_char(edge ? (row == BOX_TOP ? 187 : 188) : 186);
  }
  write_centred(BOX_TOP, TITLE);
  write_centred(bottom, CLOSING);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int x = BOX_LEFT + 2 + (static_cast<int>(i) / rows_of(lines)) * (COLUMN_WIDTH + 1);
    int y = BOX_TOP + 1 + static_cast<int>(i) % rows_of(lines);
    set_text_color(KEYS_COLOUR);
    write_at(x, y, lines[i].keys);
    set_text_color(TEXT_COLOUR);
    write_at(x + KEYS_WIDTH, y, lines[i].description);
  }
}

// The screen's cells where the box goes, and the pen and cursor.
struct ScreenUnder {
  int left, top, right, bottom;
  std::vector<ScreenCell> cells;
  std::uint8_t attr;
  int x, y;

  static ScreenUnder of(int left, int top, int right, int bottom) {
    ScreenUnder under{left, top, right, bottom, {}, screen().attr(), where_x(), where_y()};
    for (int row = top; row <= bottom; ++row)
      for (int column = left; column <= right; ++column) under.cells.push_back(screen().cell(column, row));
    return under;
  }
  // Walks the cells in the same row by row order in which `of` gathered them.
  void put_back() const {
    auto cell = cells.begin();
    for (int row = top; row <= bottom; ++row)
      for (int column = left; column <= right; ++column) put_cell(column, row, *cell++);
    set_text_color(attr_foreground(attr) | (attr_blink(attr) ? 16 : 0));
    set_text_background(attr_background(attr));
    goto_xy(x, y);
  }
};

}  // namespace

std::vector<HelpLine> help_lines() {
  std::vector<HelpLine> lines;
  const char* last_description = nullptr;
  for (const DrawingKey& key : drawing_keys()) {
    // The null check keeps the first key away from lines.back() on an empty list. Descriptions are
    // compared by their text, not their pointers.
    if (last_description && std::string_view(key.description) == last_description) {
      // A key of two rows (one while a block is marked) is named once.
      if (lines.back().keys != key_name(key)) lines.back().keys.append(" ").append(key_name(key));
    } else
      lines.push_back({key_name(key), key.description});
    last_description = key.description;
  }
  return lines;
}

void help_screen() {
  const std::vector<HelpLine> lines = help_lines();
  // The last row must equal draw_box's `bottom`, or part of the box would stay on the screen: 5
  // lines end at row 2 + 3 + 1 = 6.
  const ScreenUnder under = ScreenUnder::of(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_TOP + rows_of(lines) + 1);
  draw_box(lines);
  goto_xy(BOX_RIGHT - 1, BOX_TOP + rows_of(lines) + 1);
  // An extended key comes as 0 and then its code; left unread, the code would reach the next
  // reader as a key of its own.
  if (read_key() == 0) read_key();
  under.put_back();
}
