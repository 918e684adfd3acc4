/*
 * Loads a piece of art from a file, draws the part of it a view covers, and moves that view by key
 * or by time. load_art_piece yields a piece or a reason, and view_art_piece runs the loop that
 * owns the current ArtView. New positions come from art_view_on or scrolled_view, which clamp them
 * to last_left and last_top, or from a single step down that stops at the bottom. show_art_piece
 * then redraws the whole screen, the line below the view included.
 */
#include "art_view.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "console.h"
#include "file_ops.h"
#include "picture.h"
#include "run_time_error.h"

namespace {

// Art packs hold files of a few hundred KiB; the readers' largest piece is
// well below this.
constexpr ScreenCell BLANK_SCREEN_CELL{' ', DEFAULT_ATTR};
constexpr std::uint8_t LINE_NUMBER_ATTR = 0x0F, LINE_TEXT_ATTR = 0x07, LINE_FAILURE_ATTR = 0x0C;
// Under a delay the view goes down the piece in this many steps of the delay.
constexpr int DELAY_STEPS = 24;
constexpr std::uint8_t SIGN_POINTER = 16, SIGN_UP_DOWN = 18, SIGN_LEFT_RIGHT = 29;

// Why a file did not open, by its error number.
std::string open_failure(int number) {
  switch (number) {
    case ERROR_FILE_NOT_FOUND: return "nie ma takiego pliku";
    case ERROR_PATH_NOT_FOUND: return "nie ma takiej \u015bcie\u017cki";
    case ERROR_TOO_MANY_OPEN_FILES: return "za du\u017co otwartych plik\u00f3w";
    default: return "brak dost\u0119pu";
  }
}

// Never below 0, so the clamps that use it keep a valid range even when the piece is smaller than
// the view. A piece 200 columns wide in a view of 80 gives 120.
int last_left(const CellGrid& cells, const ArtView& view) { return std::max(0, cells.columns - view.columns); }
int last_top(const CellGrid& cells, const ArtView& view) { return std::max(0, cells.rows - view.rows); }

void append(std::vector<ScreenCell>& line, const std::string& codes, std::uint8_t attr) {
  for (char code : codes) line.push_back({static_cast<std::uint8_t>(code), attr});
}

// "first-last/count" of the cells the view shows along one side of the piece.
std::string view_span(int first, int shown, int count) {
  // The cells count from 0 and the text from 1: first 0, shown 80 and count 132 give "1-80/132".
  return std::to_string(first + 1) + "-" + std::to_string(std::min(first + shown, count)) + "/" +
         std::to_string(count);
}

}  // namespace

ArtView art_view_on(const CellGrid& cells, ScreenSize screen, int left, int top) {
  ArtView view{0, 0, screen.columns, std::max(1, screen.rows - 1)};
  // The limits depend on the view's size, so the view is built at 0, 0 and placed only afterwards.
  view.left = std::clamp(left, 0, last_left(cells, view));
  view.top = std::clamp(top, 0, last_top(cells, view));
  return view;
}

LoadedArt load_art_piece(const std::string& path, Format format) {
  OpenedPicture opened = open_picture(path);
  // No piece and no reason together mean that the file is skipped. This comes before the test of
  // fd, which would otherwise report a failure.
  if (opened.not_a_file) return {};
  if (opened.fd < 0) return {std::nullopt, open_failure(error_number(opened.error, path))};
  WholeFile file = read_whole_file(opened.fd);
  // Closed before the outcome of the read is looked at, so that none of the returns below leaves
  // the descriptor open.
  file_ops.close(opened.fd);
  if (file.too_large) return {std::nullopt, "plik wi\u0119kszy ni\u017c 16 MiB"};
  if (file.error) return {std::nullopt, "b\u0142\u0105d odczytu"};
  try {
    Diagnostics unused;
    return {read_art(format, file.bytes, unused), ""};
  } catch (const FormatError& error) {
    // Only a FormatError becomes a reason to show; other exceptions go on to the caller.
    return {std::nullopt, std::string("tej grafiki nie da si\u0119 pokaza\u0107 (") + error.what() + ")"};
  }
}

void show_art_piece(const ShownArt& art, const ArtView& view) {
  // The mode comes before the cells, whose codes and colours have their meaning in it.
  set_code_page(art.mode.code_page);
  set_ice_colours(art.mode.ice_colours);
  for (int row = 0; row < view.rows; ++row)
    for (int column = 0; column < view.columns; ++column) {
      int x = view.left + column, y = view.top + row;
      // Cells beyond the piece's edges are put as blanks, which also wipes what the screen held
      // there.
      bool in_piece = x < art.cells.columns && y < art.cells.rows;
      put_cell(column + 1, row + 1, in_piece ? art.cells.at(x, y) : BLANK_SCREEN_CELL);
    }
  draw_art_line(art, view);
}

void draw_art_line(const ShownArt& art, const ArtView& view) {
  std::vector<ScreenCell> line, place;
  append(line, std::to_string(art.number), LINE_NUMBER_ATTR);
  append(line, {static_cast<char>(SIGN_POINTER), ' '}, LINE_NUMBER_ATTR);
  // Only the name is converted; the title and the failure already hold code page bytes.
  append(line, utf8_to_code_page(art.name, art.mode.code_page), static_cast<std::uint8_t>(art.name_colour));
  if (!art.title.empty()) append(line, "  " + art.title, LINE_TEXT_ATTR);
  if (!art.failure.empty()) append(line, "  " + art.failure, LINE_FAILURE_ATTR);
  if (art.cells.columns > view.columns)
    append(place, static_cast<char>(SIGN_LEFT_RIGHT) + view_span(view.left, view.columns, art.cells.columns) + " ",
           LINE_TEXT_ATTR);
  if (art.cells.rows > view.rows)
    append(place, static_cast<char>(SIGN_UP_DOWN) + view_span(view.top, view.rows, art.cells.rows) + " ",
           LINE_TEXT_ATTR);
  // The last column is the cursor's, blank; the place ends right before it,
  // and gives way to the line's start on a screen too narrow for both.
  int place_size = std::min(static_cast<int>(place.size()), std::max(0, view.columns - 1));
  place.resize(place_size);
  // With 80 columns, and a piece 132 wide at its left edge whose rows fit, place takes 10 cells:
  // the text is cut to 69, padded to 70, and place fills columns 71 to 80. The padding parts the
  // two and gives the loop below a cell for each column.
  int room = place.empty() ? view.columns - 1 : view.columns - place_size - 1;
  line.resize(std::min<std::size_t>(line.size(), std::max(0, room)), BLANK_SCREEN_CELL);
  line.resize(view.columns - place_size, BLANK_SCREEN_CELL);
  line.insert(line.end(), place.begin(), place.end());
  int line_row = view.rows + 1;
  for (int column = 1; column <= view.columns; ++column) put_cell(column, line_row, line[column - 1]);
  goto_xy(view.columns, line_row);
}

bool art_scrolls(const CellGrid& cells, const ArtView& view) {
  return last_left(cells, view) > 0 || last_top(cells, view) > 0;
}

// The switch may step outside the piece, and the clamps after it bring the view back: with 50 rows
// in a view of 24, PgDn from top 10 goes to 34 and ends at 26.
std::optional<ArtView> scrolled_view(const CellGrid& cells, const ArtView& view, int scan_code) {
  ArtView moved = view;
  switch (scan_code) {
    case SCAN_UP: --moved.top; break;
    case SCAN_DOWN: ++moved.top; break;
    case SCAN_LEFT: --moved.left; break;
    case SCAN_RIGHT: ++moved.left; break;
    case SCAN_PAGE_UP: moved.top -= view.rows; break;
    case SCAN_PAGE_DOWN: moved.top += view.rows; break;
    case SCAN_HOME: moved.left = moved.top = 0; break;
    // Deliberately past the last position, so that the clamps settle on the bottom right corner.
    case SCAN_END: moved = {cells.columns, cells.rows, view.columns, view.rows}; break;
    // Differs from an unchanged view, which is what a scroll key gives at the edge.
    default: return std::nullopt;
  }
  moved.left = std::clamp(moved.left, 0, last_left(cells, view));
  moved.top = std::clamp(moved.top, 0, last_top(cells, view));
  return moved;
}

void view_art_piece(const ShownArt& art, std::int64_t delay_us) {
  use_whole_terminal(true);
  ArtView view = art_view_on(art.cells, {screen_columns(), screen_rows()});
  show_art_piece(art, view);
  for (;;) {
    // Worked out anew each round, since a resize changes the view's size.
    const int bottom = last_top(art.cells, view), right = last_left(art.cells, view);
    int code;
    if (delay_us > 0) {
      bool at_an_end = view.top == 0 || view.top == bottom;
      // A delay of 2400000 moves a row every 100000. One below 24 would divide to 0, hence the
      // minimum of 1.
      code = read_input_within(at_an_end ? delay_us : std::max<std::int64_t>(1, delay_us / DELAY_STEPS));
      if (code == NO_KEY) {
        // Down first, then right: a piece 200 wide in a view of 80 is shown from left 0, 80 and
        // 120. A piece that fits has both limits at 0 and returns after one delay.
        if (view.top < bottom)
          ++view.top;
        else if (view.left < right)
          view = art_view_on(art.cells, {view.columns, view.rows + 1}, std::min(view.left + view.columns, right), 0);
        else
          return;
        show_art_piece(art, view);
        continue;
      }
    } else {
      code = read_input();
    }
    if (code == CODE_RESIZE) {
      view = art_view_on(art.cells, {screen_columns(), screen_rows()}, view.left, view.top);
      show_art_piece(art, view);
      continue;
    }
    // Must come before the test for ordinary keys, or a mouse event would end the piece.
    if (is_mouse_code(code)) continue;
    if (code != 0) return;
    // An extended key comes as 0 and then its scan code. The scan code is read before any return,
    // so it is not left over for the next picture.
    std::optional<ArtView> moved = scrolled_view(art.cells, view, read_key());
    if (!moved || !art_scrolls(art.cells, view)) return;
    // At the edge the key is used up without a redraw, and under a delay the wait starts again.
    if (*moved == view) continue;
    view = *moved;
    show_art_piece(art, view);
  }
}
