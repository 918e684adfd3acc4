/*
 * Loads an art file into cells and pages through them in a window of 80 x 24, with a text line
 * beneath. A view is just the zero-based offset of that window, so drawing, scrolling and the
 * timed walk share no state beyond the view passed along and the screen itself. view_art_piece
 * starts at the top left without drawing, so show_art_piece must already have put that view on the
 * screen. draw_art_line called alone relies on the code page and colours that show_art_piece set.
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
constexpr std::uint8_t LINE_NUMBER_ATTR = 0x0F, LINE_TEXT_ATTR = 0x07;
constexpr std::uint8_t SIGN_POINTER = 16, SIGN_UP_DOWN = 18, SIGN_LEFT_RIGHT = 29;

// Never returning is what lets load_art_piece end in a catch block without a return value.
[[noreturn]] void art_error(int number, const std::string& path, const std::string& notice = "") {
  run_time_error(number, error_place("load_art", path), notice);
}

// Reads the opened file whole and closes it.
std::vector<std::uint8_t> read_opened_file(int fd, const std::string& path) {
  // The descriptor is closed before any result is examined, so every error path leaves it closed;
  // a read error is reported ahead of a failed close.
  WholeFile file = read_whole_file(fd);
  bool closed = file_ops.close(fd) == 0;
  if (file.too_large) art_error(ERROR_SHORT_READ, path, shown_name(path) + ": plik wi\u0119kszy ni\u017c 16 MiB");
  if (file.error) art_error(ERROR_SHORT_READ, path);
  if (!closed) art_error(error_number(errno, path), path);
  // A member of a local is not moved implicitly on return, so without std::move the whole file
  // would be copied.
  return std::move(file.bytes);
}

// The furthest offset that still fills the view: 200 columns give 120, while 80 or fewer give 0,
// which means no scrolling that way.
int last_left(const CellGrid& cells) { return std::max(0, cells.columns - ART_VIEW_COLUMNS); }
int last_top(const CellGrid& cells) { return std::max(0, cells.rows - ART_VIEW_ROWS); }

void append(std::vector<ScreenCell>& line, const std::string& codes, std::uint8_t attr) {
  for (char code : codes) line.push_back({static_cast<std::uint8_t>(code), attr});
}

// "first-last/count" of the cells the view shows along one side of the piece.
std::string view_span(int first, int shown, int count) {
  // Counts from 1 for the reader: top 6 in a piece of 30 rows gives "7-30/30".
  return std::to_string(first + 1) + "-" + std::to_string(std::min(first + shown, count)) + "/" +
         std::to_string(count);
}

}  // namespace

std::optional<ArtPiece> load_art_piece(const std::string& path, Format format) {
  OpenedPicture file = open_picture(path);
  if (file.not_a_file) return std::nullopt;
  if (file.fd < 0) art_error(error_number(file.error, path), path);
  std::vector<std::uint8_t> bytes = read_opened_file(file.fd, path);
  try {
    Diagnostics unused;
    return read_art(format, bytes, unused);
  } catch (const FormatError& error) {
    art_error(ERROR_SHORT_READ, path, shown_name(path) + ": tej grafiki nie da si\u0119 pokaza\u0107 (" + error.what() + ")");
  }
}

void show_art_piece(const ShownArt& art, const ArtView& view) {
  set_code_page(art.mode.code_page);
  set_ice_colours(art.mode.ice_colours);
  for (int row = 0; row < ART_VIEW_ROWS; ++row)
    for (int column = 0; column < ART_VIEW_COLUMNS; ++column) {
      int x = view.left + column, y = view.top + row;
      // Views made here are never negative, so only the far edges need testing; cells past them
      // are blanked, which also wipes what a larger piece left there.
      bool in_piece = x < art.cells.columns && y < art.cells.rows;
      put_cell(column + 1, row + 1, in_piece ? art.cells.at(x, y) : BLANK_SCREEN_CELL);
    }
  draw_art_line(art, view);
}

void draw_art_line(const ShownArt& art, const ArtView& view) {
  std::vector<ScreenCell> line, place;
  append(line, std::to_string(art.number), LINE_NUMBER_ATTR);
  append(line, {static_cast<char>(SIGN_POINTER), ' '}, LINE_NUMBER_ATTR);
  // Only the name is converted, from UTF-8; the title already holds the piece's codes, and
  // converting it would garble it.
  append(line, utf8_to_code_page(art.name, art.mode.code_page), static_cast<std::uint8_t>(art.name_colour));
  if (!art.title.empty()) append(line, "  " + art.title, LINE_TEXT_ATTR);
  if (art.cells.columns > ART_VIEW_COLUMNS)
    append(place, static_cast<char>(SIGN_LEFT_RIGHT) + view_span(view.left, ART_VIEW_COLUMNS, art.cells.columns) + " ",
           LINE_TEXT_ATTR);
  if (art.cells.rows > ART_VIEW_ROWS)
    append(place, static_cast<char>(SIGN_UP_DOWN) + view_span(view.top, ART_VIEW_ROWS, art.cells.rows) + " ",
           LINE_TEXT_ATTR);
  // The last column is the cursor's, blank; the place ends right before it.
  int place_size = static_cast<int>(place.size());
  // At the top of a piece of 100 rows the place takes 10 cells, so the text is cut to 69 and then
  // padded to 70: one blank at least always parts the two, and the line comes to exactly 80.
  int room = place.empty() ? ART_VIEW_COLUMNS - 1 : ART_VIEW_COLUMNS - place_size - 1;
  line.resize(std::min<std::size_t>(line.size(), room), BLANK_SCREEN_CELL);
  line.resize(ART_VIEW_COLUMNS - place_size, BLANK_SCREEN_CELL);
  line.insert(line.end(), place.begin(), place.end());
  for (int column = 1; column <= ART_VIEW_COLUMNS; ++column) put_cell(column, ART_LINE_ROW, line[column - 1]);
  goto_xy(ART_VIEW_COLUMNS, ART_LINE_ROW);
}

bool art_scrolls(const CellGrid& cells) { return last_left(cells) > 0 || last_top(cells) > 0; }

std::optional<ArtView> scrolled_view(const CellGrid& cells, const ArtView& view, int scan_code) {
  ArtView moved = view;
  switch (scan_code) {
    case SCAN_UP: --moved.top; break;
    case SCAN_DOWN: ++moved.top; break;
    case SCAN_LEFT: --moved.left; break;
    case SCAN_RIGHT: ++moved.left; break;
    case SCAN_PAGE_UP: moved.top -= ART_VIEW_ROWS; break;
    case SCAN_PAGE_DOWN: moved.top += ART_VIEW_ROWS; break;
    case SCAN_HOME: moved = {0, 0}; break;
    case SCAN_END: moved = {last_left(cells), last_top(cells)}; break;
    default: return std::nullopt;
  }
  // A key pressed at an edge yields the same view rather than nothing, so it does not count as a
  // key that goes on.
  moved.left = std::clamp(moved.left, 0, last_left(cells));
  moved.top = std::clamp(moved.top, 0, last_top(cells));
  return moved;
}

void view_art_piece(const ShownArt& art, std::int64_t delay_us) {
  const int bottom = last_top(art.cells), right = last_left(art.cells);
  ArtView view;
  for (;;) {
    int code;
    if (delay_us > 0) {
      bool at_an_end = view.top == 0 || view.top == bottom;
      // With a delay of 4.8 s the rows between the ends get 0.2 s each; the minimum of 1 keeps a
      // tiny delay from dividing down to zero.
      code = read_key_within(at_an_end ? delay_us : std::max<std::int64_t>(1, delay_us / ART_VIEW_ROWS));
      if (code == NO_KEY) {
        if (view.top < bottom)
          ++view.top;
        else if (view.left < right)
          view = {std::min(view.left + ART_VIEW_COLUMNS, right), 0};
        else
          return;
        show_art_piece(art, view);
        continue;
      }
    } else {
      code = read_key();
    }
    // An extended key arrives as 0 followed by its scan code, hence the second read below; any
    // other code ends the viewing at once.
    if (code != 0) return;
    std::optional<ArtView> moved = scrolled_view(art.cells, view, read_key());
    if (!moved) return;
    if (*moved == view) continue;
    view = *moved;
    show_art_piece(art, view);
  }
}
