/*
 * Draws the art editor's screen from the editor's state, one cell at a time: the piece with the
 * tool's overlay, the cursors of others in the room, the palette panel and the status row.
 * draw_art_mode runs these in an order where later parts cover earlier ones, and places the cursor
 * last. fit_viewport is the one function here that changes the editor's state; it belongs before
 * the drawing, because the panel, the status row and palette_colour_at take their places from the
 * view it sets. The question and the help page are drawn over that picture by separate calls.
 */
#include "art_mode_view.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "art_charsets.h"
#include "art_keys.h"
#include "console.h"
#include "cp852.h"
#include "tool.h"

namespace {

constexpr ScreenCell OUTSIDE_PIECE{250, 0x08};  // · where the view reaches beyond the piece
constexpr ScreenCell BLANK_CELL{' ', 0x07};
constexpr std::uint8_t STATUS_ATTR = 0x70, STATUS_KEY_ATTR = 0x71, STATUS_MESSAGE_ATTR = 0x74;
constexpr std::uint8_t PANEL_ATTR = 0x07, NO_COLOUR_ATTR = 0x08;
constexpr std::uint8_t SIGN_FOREGROUND = 16, SIGN_BACKGROUND = 17, SIGN_NO_COLOUR = 250, FULL_BLOCK = 219;
constexpr const char* HELP_KEY = "Alt+Q pomoc";

// A row of cells being put together.
struct Line {
  std::vector<ScreenCell> cells;
  CodePage code_page;
  void text(const std::string& utf8, std::uint8_t attr) {
    // One cell for each character once converted, so cells count screen columns where the bytes of
    // the UTF-8 text would not. The cast keeps codes from 128 up positive where char is signed.
    for (char code : utf8_to_code_page(utf8, code_page)) cells.push_back({static_cast<std::uint8_t>(code), attr});
  }
  void cell(std::uint8_t code, std::uint8_t attr) { cells.push_back({code, attr}); }
};

int status_row(const EditorState& state) { return state.viewport.y + state.viewport.rows; }

// The brush where it is not the one the editor starts with: its size, "o"
// when round, its kind; then whether stamps are transparent.
std::string brush_shown(const EditorState& state) {
  // Indexed by the brush's kind, so the order must follow BrushKind. A round shade brush of size 3
  // shows as "P3o cień ".
  constexpr const char* KIND_NAMES[BRUSH_KINDS] = {"", " cie\u0144", " kolor", " znak"};
  std::string shown;
  if (state.brush != Brush{})
    shown = "P" + std::to_string(state.brush.size) + (state.brush.shape == BrushShape::ROUND ? "o" : "") +
            KIND_NAMES[static_cast<int>(state.brush.kind)] + " ";
  if (state.art.transparent_stamps) shown += "przezr. ";
  return shown;
}

// What the status row says of the room: joined and how many are in it, or
// the link on its way.
std::string room_status(const SharedRoom& room) {
  switch (room.link) {
    case RoomLink::NONE: return "";
    case RoomLink::CONNECTING: return "\u0142\u0105czenie... ";
    case RoomLink::RECONNECTING: return "ponowne \u0142\u0105czenie... ";
    // peers does not count this editor itself, hence the one added: two peers show as 3.
    case RoomLink::JOINED: return "w pokoju: " + std::to_string(room.peers.size() + 1) + " ";
  }
  return "";
}

// A first view coordinate that keeps `place` among `shown` of `count`.
int followed(int first, int place, int shown, int count) {
  if (place < first) first = place;
  if (place >= first + shown) first = place - shown + 1;
  return std::clamp(first, 0, std::max(0, count - shown));
}

}  // namespace

int background_count(const ArtPiece& piece) { return piece.ice_colours ? 16 : 8; }

// Returns 0 for no panel, which is no screen column, as they count from 1. The room must be
// greater than the panel, not equal, because one blank column parts it from the piece: 80 columns
// of art put it at x 82.
int palette_panel_x(const EditorState& state, int screen_columns) {
  int room = screen_columns - state.document.columns;
  return room > PALETTE_PANEL_COLUMNS ? state.document.columns + 2 : 0;
}

void fit_viewport(EditorState& state, int screen_columns, int screen_rows) {
  Viewport& view = state.viewport;
  view.x = view.y = 1;
  view.rows = std::max(1, screen_rows - 1);
  // With the panel shown the piece fits in its whole width, so the view is just that wide; without
  // it the view takes the whole screen. Both sizes must be set before followed uses them.
  view.columns = palette_panel_x(state, screen_columns) ? state.document.columns : screen_columns;
  view.left = followed(view.left, state.cursor.column, view.columns, state.document.columns);
  view.top = followed(view.top, state.cursor.row, view.rows, state.document.rows);
}

// The reverse of draw_palette_panel's layout, with colour 0 on screen row 1. Colours that a low
// screen cuts off can't be hit: with the status row on 10, rows 1 to 9 give colours 0 to 8.
std::optional<int> palette_colour_at(const EditorState& state, int screen_columns, int x, int y) {
  int left = palette_panel_x(state, screen_columns);
  if (left == 0 || x < left || x >= left + PALETTE_PANEL_COLUMNS || y < 1 || y > PALETTE_COLOURS ||
      y >= status_row(state))
    return std::nullopt;
  return y - 1;
}

void draw_art_document(const EditorState& state) {
  const Viewport& view = state.viewport;
  for (int dy = 0; dy < view.rows; ++dy)
    for (int dx = 0; dx < view.columns; ++dx) {
      ArtPlace place{view.left + dx, view.top + dy};
      put_cell(view.x + dx, view.y + dy,
               state.in_document(place) ? cell_look(state.document.at(place.column, place.row)) : OUTSIDE_PIECE);
    }
  // Drawn after the piece, so the tool's cells cover it on the screen while the document keeps its
  // own.
  for (const ShownCell& shown : tool_overlay(state))
    if (view.shows(shown.place)) put_cell(view.screen_x(shown.place.column), view.screen_y(shown.place.row), shown.look);
}

void draw_room_peers(const EditorState& state) {
  const Viewport& view = state.viewport;
  for (const RoomPeer& peer : state.room.peers) {
    // The view can reach beyond the piece, so a cursor in view may still have no cell; document.at
    // is read only after in_document agrees.
    if (!peer.cursor || !view.shows(*peer.cursor) || !state.in_document(*peer.cursor)) continue;
    const std::uint8_t attr = static_cast<std::uint8_t>(peer.colour << 4 | 0x0F);
    const ArtCell& cell = state.document.at(peer.cursor->column, peer.cursor->row);
    // A cell of one colour shows as a shade, so that the person's colour
    // shows through it.
    const std::uint8_t code = solid_colour(cell) >= 0 ? 177 : cell_look(cell).code;
    int x = view.screen_x(peer.cursor->column);
    const int y = view.screen_y(peer.cursor->row);
    put_cell(x, y, {code, attr});
    Line name{{}, state.document.code_page};
    name.text(peer.nick, attr);
    for (const ScreenCell& shown : name.cells)
      if (view.on_screen(++x, y)) put_cell(x, y, shown);
  }
}

void draw_palette_panel(const EditorState& state) {
  const int columns = screen_columns(), left = palette_panel_x(state, columns);
  if (left == 0) return;
  for (int y = state.viewport.y; y < status_row(state); ++y) {
    // Clears everything right of the view, the gap and the rows below the last colour included,
    // before the colours go on top.
    for (int x = state.viewport.x + state.viewport.columns; x <= columns; ++x) put_cell(x, y, BLANK_CELL);
    int colour = y - 1;
    if (colour >= PALETTE_COLOURS) continue;
    bool takes_background = colour < background_count(state.document);
    // A block in colour 0 would be black on black, so that colour gets a dim dot instead.
    ScreenCell swatch = colour == 0 ? ScreenCell{SIGN_NO_COLOUR, NO_COLOUR_ATTR}
                                    : ScreenCell{FULL_BLOCK, static_cast<std::uint8_t>(colour)};
    put_cell(left, y, {colour == state.current_colour ? SIGN_FOREGROUND : std::uint8_t{' '}, PANEL_ATTR});
    put_cell(left + 1, y, swatch);
    put_cell(left + 2, y, swatch);
    put_cell(left + 3, y, {colour == state.current_background ? SIGN_BACKGROUND : std::uint8_t{' '}, PANEL_ATTR});
    std::string number = std::to_string(colour);
    if (number.size() < 2) number.insert(0, " ");
    std::uint8_t number_attr = takes_background ? PANEL_ATTR : NO_COLOUR_ATTR;
    put_cell(left + 4, y, {static_cast<std::uint8_t>(number[0]), number_attr});
    put_cell(left + 5, y, {static_cast<std::uint8_t>(number[1]), number_attr});
  }
}

void draw_status_row(const EditorState& state, const ArtFileShown& file) {
  const int columns = screen_columns();
  const CodePage code_page = state.document.code_page;
  Line left{{}, code_page};
  std::string place = std::to_string(state.cursor.column + 1) + "," + std::to_string(state.cursor.row + 1);
  // Padded to 10 cells, so what follows stays put while the cursor moves: "9,5" and "80,25" take
  // the same room.
  place.resize(std::max<std::size_t>(place.size(), 10), ' ');
  left.text(place, STATUS_ATTR);
  ScreenCell sample = cell_look(ArtCell{'A', static_cast<std::uint8_t>(state.current_colour),
                                        static_cast<std::uint8_t>(state.current_background)});
  left.cell('A', sample.attr);
  left.cell('a', sample.attr);
  left.text(" " + std::to_string(state.current_colour) + "/" + std::to_string(state.current_background) + " ",
            STATUS_ATTR);
  // Before all that may give way.
  left.text(room_status(state.room), STATUS_ATTR);
  if (!state.art.status.empty()) {
    left.text(state.art.status, STATUS_MESSAGE_ATTR);
  } else {
    left.text("F" + std::to_string(state.art.character_set + 1) + (state.art.character_set < 9 ? "  " : " "),
              STATUS_ATTR);
    for (int key = 0; key < ART_CHARSET_SIZE; ++key) {
      left.cell(static_cast<std::uint8_t>('0' + (key + 1) % 10), STATUS_KEY_ATTR);
      left.cell(charset_character(state.art.character_set, key), STATUS_ATTR);
    }
    left.text(state.art.insert_mode ? " WST " : " NAD ", STATUS_ATTR);
    // Half-block pixels with the cursor's half, and the mirror's centre lines.
    if (state.art.half_blocks) left.text(state.art.cursor_lower ? "piksel\u2584 " : "piksel\u2580 ", STATUS_ATTR);
    if (state.art.symmetry != Symmetry::NONE)
      left.text(state.art.symmetry == Symmetry::LEFT_RIGHT ? "lustro| " : "lustro+ ", STATUS_ATTR);
    left.text(brush_shown(state), STATUS_ATTR);
    if (state.tool) left.text(cp852_to_utf8(state.tool->name) + " ", STATUS_ATTR);
    if (state.tool == &BIG_LETTERS_TOOL) left.text(state.art.letter_font->name + " ", STATUS_ATTR);
  }
  Line right{{}, code_page};
  right.text(" " + file.name + (file.changed ? "*" : "") + "  ", STATUS_ATTR);
  right.text(HELP_KEY, STATUS_KEY_ATTR);
  // The last column stays blank. The help key always shows, a blank
  // before it: the name gives way from its start, then the left part from
  // its end.
  const std::size_t width = static_cast<std::size_t>(columns - 1), help = std::string_view(HELP_KEY).size() + 1;
  // On 80 columns width is 79 and help is 12. A left part of 60 cells leaves the right one 19; one
  // of 75 would leave 4, so the right part still gets 12 and the left is cut to 67.
  const std::size_t right_room = std::max(help, width - std::min(width, left.cells.size()));
  if (right.cells.size() > right_room)
    right.cells.erase(right.cells.begin(), right.cells.end() - static_cast<std::ptrdiff_t>(right_room));
  // On a screen narrower than the help key even that is cut, or the subtraction in the resize
  // below would wrap below zero.
  if (right.cells.size() > width) right.cells.erase(right.cells.begin(), right.cells.end() - static_cast<std::ptrdiff_t>(width));
  std::vector<ScreenCell> row = left.cells;
  row.resize(width - right.cells.size(), {' ', STATUS_ATTR});
  row.insert(row.end(), right.cells.begin(), right.cells.end());
  row.push_back({' ', STATUS_ATTR});
  const int y = status_row(state);
  for (int x = 1; x <= columns; ++x) put_cell(x, y, row[static_cast<std::size_t>(x - 1)]);
}

void draw_status_question(const EditorState& state, const std::string& question, const std::string& answer) {
  Line line{{}, state.document.code_page};
  line.text(question, STATUS_ATTR);
  line.text(answer, STATUS_KEY_ATTR);
  const int columns = screen_columns(), y = status_row(state);
  // The end of a long answer stays in sight, the cursor after it.
  std::size_t room = static_cast<std::size_t>(columns - 1);
  // On 80 columns 79 cells fit: of 90, the first 11 go, and the cursor lands on column 80.
  if (line.cells.size() > room) line.cells.erase(line.cells.begin(), line.cells.end() - static_cast<long>(room));
  int cursor_x = static_cast<int>(line.cells.size()) + 1;
  line.cells.resize(static_cast<std::size_t>(columns), {' ', STATUS_ATTR});
  for (int x = 1; x <= columns; ++x) put_cell(x, y, line.cells[static_cast<std::size_t>(x - 1)]);
  goto_xy(cursor_x, y);
}

// Returns the number of pages, so the caller can tell when the last one has been shown; a page out
// of range is clamped to the nearest.
int draw_art_help(const EditorState& state, int page) {
  constexpr std::uint8_t BOX_ATTR = 0x1F, KEYS_ATTR = 0x1E;
  constexpr int KEYS_WIDTH = 14, TEXT_WIDTH = 22, COLUMN_WIDTH = KEYS_WIDTH + TEXT_WIDTH + 1;
  const std::vector<ArtHelpLine> all_lines = art_help_lines();
  const int room = std::max(1, screen_rows() - 3), all = static_cast<int>(all_lines.size());
  const int line_columns = all <= room ? 1 : 2;
  const int per_page = room * line_columns, pages = (all + per_page - 1) / per_page;
  page = std::clamp(page, 0, pages - 1);
  const std::vector<ArtHelpLine> lines(all_lines.begin() + page * per_page,
                                       all_lines.begin() + std::min(all, (page + 1) * per_page));
  const int count = static_cast<int>(lines.size());
  // With several pages the box keeps its full height, so a short last page still covers the one
  // before it.
  const int rows = pages > 1 ? room : (count + line_columns - 1) / line_columns;
  const int width = line_columns * COLUMN_WIDTH + 3, left = std::max(1, (screen_columns() - width) / 2 + 1);
  const int top = std::max(1, (screen_rows() - rows - 2) / 2 + 1), bottom = top + rows + 1;
  const CodePage code_page = state.document.code_page;
  for (int y = top; y <= bottom; ++y) {
    bool edge = y == top || y == bottom;
    for (int x = left; x < left + width; ++x) {
      bool side = x == left || x == left + width - 1;
      std::uint8_t code = edge ? (side ? (y == top ? (x == left ? 201 : 187) : (x == left ? 200 : 188)) : 205)
                               : (side ? 186 : ' ');
      put_cell(x, y, {code, BOX_ATTR});
    }
  }
  for (int i = 0; i < count; ++i) {
    Line line{{}, code_page};
    line.text(cp852_to_utf8(lines[static_cast<std::size_t>(i)].keys), KEYS_ATTR);
    // resize cuts as well as pads: keys too long for 14 cells lose their end, so the descriptions
    // stay lined up.
    line.cells.resize(KEYS_WIDTH, {' ', BOX_ATTR});
    line.text(lines[static_cast<std::size_t>(i)].description, BOX_ATTR);
    line.cells.resize(COLUMN_WIDTH - 1, {' ', BOX_ATTR});
    int x = left + 2 + (i / rows) * COLUMN_WIDTH, y = top + 1 + i % rows;
    for (std::size_t k = 0; k < line.cells.size(); ++k) put_cell(x + static_cast<int>(k), y, line.cells[k]);
  }
  Line title{{}, code_page};
  if (pages == 1)
    title.text(" Klawisze edytora grafiki; dowolny klawisz wraca ", BOX_ATTR);
  else
    title.text(" Klawisze edytora grafiki " + std::to_string(page + 1) + "/" + std::to_string(pages) +
                   (page + 1 < pages ? "; dowolny klawisz dalej, Esc wraca " : "; dowolny klawisz wraca "),
               BOX_ATTR);
  for (std::size_t k = 0; k < title.cells.size() && static_cast<int>(k) < width - 4; ++k)
    put_cell(left + 2 + static_cast<int>(k), top, title.cells[k]);
  goto_xy(left + width - 2, bottom);
  return pages;
}

void draw_art_mode(const EditorState& state, const ArtFileShown& file) {
  // The code page and iCE colours are the piece's own, and are set before the cells whose look
  // depends on them.
  set_code_page(state.document.code_page);
  set_ice_colours(state.document.ice_colours);
  draw_art_document(state);
  draw_room_peers(state);
  draw_palette_panel(state);
  draw_status_row(state, file);
  goto_xy(state.cursor_x(), state.cursor_y());
}
