// The editor's state as one value: the document and everything the keys and
// the mouse change, in both modes. An input (a key, a mouse report, an edit
// from elsewhere) turns it into the next state; then the mode's view routine
// draws the whole state into the console's screen model, and the painter's
// diff sends only what changed.
//
// The two modes share this state, the tools (tool.h), the edits and the
// history (art_edit.h). Each mode brings its own key table, turning its keys
// into the same state changes, and its own view routine over the state:
//  - PICTURE: the 53 x 22 picture on the canvas beside the side panel, with
//    the picture's keys (drawing_keys.h) and its screen (picture_view.h);
//  - ART: any piece at its size in the terminal's whole screen above a status
//    row, with the scene's keys; it reads the same fields (cursor, colours,
//    brush, tool, anchor, clipboard, viewport) and starts the same tools.
// Nothing here touches the console.
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "art.h"
#include "art_edit.h"
#include "symmetry.h"
#include "brushes.h"
#include "shapes.h"
#include "letter_fonts.h"

struct Tool;

enum class EditorMode { PICTURE, ART };

// The cells from one corner to the opposite one, both included.
struct Area {
  int left = 0, top = 0, right = 0, bottom = 0;
  static Area between(ArtPlace a, ArtPlace b) {
    return {std::min(a.column, b.column), std::min(a.row, b.row), std::max(a.column, b.column),
            std::max(a.row, b.row)};
  }
  int columns() const { return right - left + 1; }
  int rows() const { return bottom - top + 1; }
  bool holds(ArtPlace place) const {
    return place.column >= left && place.column <= right && place.row >= top && place.row <= bottom;
  }
  bool operator==(const Area&) const = default;
};

// Cells copied from the document, row by row, to be put down again.
struct CellBlock {
  int columns = 0, rows = 0;
  std::vector<ArtCell> cells;
  bool empty() const { return cells.empty(); }
  const ArtCell& at(int column, int row) const { return cells[static_cast<std::size_t>(row) * columns + column]; }
  bool operator==(const CellBlock&) const = default;
};

// A mouse stroke, press to release: one step however many cells it paints;
// with a tool, the drag that stretches or moves it.
struct Stroke {
  bool active = false;
  bool erasing = false;  // the right button paints blanks
  ArtPlace last;         // the cell last reported, in the document or beside it
};

// What painting covers around each cell it paints, and what it makes of the
// cells there.
struct Brush {
  int size = 1;  // 1 to LARGEST_BRUSH
  BrushShape shape = BrushShape::SQUARE;
  BrushKind kind = BrushKind::PEN;
  bool operator==(const Brush&) const = default;
};

// Which part of the document the screen shows, and where: document column
// `left` and row `top` stand at screen column x, row y (from 1), and the view
// is columns x rows cells. The picture mode's is the canvas, fixed; the art
// mode's follows the cursor.
struct Viewport {
  int left = 0, top = 0;
  int x = 1, y = 1;
  int columns = 0, rows = 0;
  int screen_x(int column) const { return x + column - left; }
  int screen_y(int row) const { return y + row - top; }
  bool on_screen(int at_x, int at_y) const {
    return at_x >= x && at_x < x + columns && at_y >= y && at_y < y + rows;
  }
  ArtPlace place_at(int at_x, int at_y) const { return {at_x - x + left, at_y - y + top}; }
  bool shows(ArtPlace place) const { return on_screen(screen_x(place.column), screen_y(place.row)); }
  bool operator==(const Viewport&) const = default;
};

// A cell of the screen, column and row from 1.
struct ScreenSpot {
  int x = 1, y = 1;
  bool operator==(const ScreenSpot&) const = default;
};

// What the picture mode's screen shows that the rest of the state does not
// say, kept so that its screens stay as they always were.
struct PictureScreenState {
  // The colour the panel's marker stands under: after a clear the panel is
  // drawn afresh with the marker under white until the next colour key.
  // Counted up each time the markers are drawn again (a colour chosen).
  int marked_colour = 15;
  int markers_shown = 0;
  // Where the screen's cursor stands when not on the cursor: right of the
  // cell just painted, where writing it left the cursor, until a key puts it
  // back on the cursor.
  std::optional<ScreenSpot> text_cursor;
  // Counted up by each clear, which draws the screen afresh, and by each
  // clear undone or redone, which draws the canvas whole again.
  int screens_cleared = 0;
  int canvases_redrawn = 0;
  // The history's steps (their numbers from 0) that are clears.
  std::vector<std::size_t> clear_steps;
};

// What only the art mode keeps: the art editor's own (its keys and status
// row read them).
struct ArtModeState {
  bool insert_mode = false;
  int character_set = 0;  // which of the F-keys' sets, 0-9
  std::string status;     // a line for the status row, "" for none
  // Half-block pixels: the cursor stands on the upper or lower half of its
  // cell, and so does the anchor of a tool started there.
  bool half_blocks = false;
  bool cursor_lower = false, anchor_lower = false;
  bool round = false;  // the ellipse stretched as a circle
  Symmetry symmetry = Symmetry::NONE;
  bool transparent_stamps = false;  // a paste's blank cells leave what is under them
  // Big letters: the font chosen last, and the text typed in it while the
  // tool is active.
  std::optional<LetterFont> letter_font;
  std::u32string letters;
};

// Another person drawing in the same room: their name and where they
// point, shown in a colour of their own.
struct RoomPeer {
  int id = 0;
  std::string nick;
  std::optional<ArtPlace> cursor;
  int colour = 0;
  bool operator==(const RoomPeer&) const = default;
};

// An own change on its way to the room: one cell, or a new size alone. An
// undo names the own change it takes back, which the room then takes back
// only where nobody has drawn since.
struct OwnChange {
  Edit edit;
  std::optional<std::uint64_t> undo_of;
  bool operator==(const OwnChange&) const = default;
};

enum class RoomLink { NONE, CONNECTING, JOINED, RECONNECTING };

// A cell's key in the room's maps, whatever the piece's size.
inline std::int64_t room_cell_key(ArtPlace place) {
  return static_cast<std::int64_t>(place.row) << 32 | static_cast<std::uint32_t>(place.column);
}

// Drawing in a room with others (room_editing.h): the room's order is the
// truth, the document is what it has ordered so far with the own changes
// not yet seen back over it. NONE for a piece of one's own.
struct SharedRoom {
  RoomLink link = RoomLink::NONE;
  std::vector<int> own_ids;  // one a link: the room names a person anew each time they join
  std::vector<RoomPeer> peers;
  ArtPiece ordered;  // the piece as far as the room's order has come
  // The cells of `ordered` that show an own change, by room_cell_key: the
  // seq of that change. Any other shows someone else's (or one from before
  // joining).
  std::map<std::int64_t, std::uint64_t> own_seq;
  // For each own change seen back, what own_seq of its cell was before it:
  // where an undo of it leaves the cell.
  std::map<std::uint64_t, std::uint64_t> own_seq_before;
  std::deque<OwnChange> sent;  // handed to the link, not yet seen back or refused
  std::map<std::int64_t, int> sent_at;  // how many of them are at each cell, by room_cell_key
  std::vector<OwnChange> outgoing;  // for the loop to hand to the link
  std::optional<ArtPlace> cursor_out;  // the own cursor, moved since last handed on
  ArtPlace cursor_shown;
  ArtSize size;       // the document's size as last handed on
  bool undoing = false;  // the input being handled is an undo
};

constexpr ArtPlace PICTURE_START_CURSOR{2, 2};  // screen column 28, row 4
constexpr int START_BRUSH = 177;               // ▒
constexpr int START_COLOUR = 15;

struct EditorState {
  EditorMode mode = EditorMode::PICTURE;
  ArtPiece document;  // the picture mode's a 53 x 22 piece on black (picture_document.h)
  ArtPlace cursor = PICTURE_START_CURSOR;
  int current_colour = START_COLOUR;  // the foreground written when painting, 0-15
  int current_background = 0;         // the background written: 0 in the picture mode
  int current_brush = START_BRUSH;    // the code written when painting
  bool pen_down = true;               // whether moving paints
  bool picture_modified = false;      // changed since the drawing began
  const Tool* tool = nullptr;         // the active tool; none while painting
  ArtPlace anchor;                    // where the shape or the block began
  Brush brush;
  // The block takes only its cells of this cell's colours (same_colours).
  std::optional<ArtCell> block_mask;
  Stroke stroke;
  // The cells the art mode's stroke has brushed, each brushed once a stroke
  // (a shade steps once however often the brush passes).
  std::vector<ArtPlace> stroke_brushed;
  CellBlock clipboard;  // lasts from one drawing to the next
  EditHistory history;
  // The document's places that the input being handled changed, for the
  // view to show again: each input starts with none (start_input).
  std::vector<ArtPlace> changed;
  Viewport viewport;
  PictureScreenState picture_screen;
  ArtModeState art;
  SharedRoom room;

  bool painting() const { return tool == nullptr; }
  // The block between its anchor and the cursor.
  Area block() const { return Area::between(anchor, cursor); }
  bool in_document(ArtPlace place) const {
    return place.column >= 0 && place.row >= 0 && place.column < document.columns && place.row < document.rows;
  }
  // The document place nearest to `place`: where the mouse and, with a tool,
  // the arrows stop.
  ArtPlace held_in_document(ArtPlace place) const {
    return {std::clamp(place.column, 0, std::max(0, document.columns - 1)),
            std::clamp(place.row, 0, std::max(0, document.rows - 1))};
  }
  // What painting writes: the brush in the current colours.
  ArtCell pen_cell() const {
    return {static_cast<std::uint16_t>(current_brush), static_cast<std::uint8_t>(current_colour),
            static_cast<std::uint8_t>(current_background)};
  }
  // In half-block pixels, the pixels of the cursor and the anchor: their
  // columns, and their rows counted in half cells.
  ArtPlace cursor_pixel() const { return {cursor.column, cursor.row * 2 + (art.cursor_lower ? 1 : 0)}; }
  ArtPlace anchor_pixel() const { return {anchor.column, anchor.row * 2 + (art.anchor_lower ? 1 : 0)}; }
  // The screen column and row of the cursor.
  int cursor_x() const { return viewport.screen_x(cursor.column); }
  int cursor_y() const { return viewport.screen_y(cursor.row); }
};

// Everything but the document and the clipboard set afresh, as each drawing
// begins.
void start_drawing(EditorState& state);
// An input begins: nothing changed yet.
inline void start_input(EditorState& state) { state.changed.clear(); }

// Makes the edit one step of the history, made where the cursor stands; the
// document then counts as modified. An empty edit makes no step.
void apply_step(EditorState& state, const Edit& edit);
// A step on the piece as a whole (its size, its rows and columns, a colour
// replaced everywhere), which symmetry leaves as it is: mirrored, it would
// write each cell's image over another's.
void apply_whole_step(EditorState& state, const Edit& edit);
// A stroke's edits: one step from the first to close_stroke_step, made where
// the cursor stands then.
void apply_to_stroke(EditorState& state, const Edit& edit);
void close_stroke_step(EditorState& state);
// The last step taken back, or the last taken back done again; the cursor
// goes where that step was made, modified only while a step stays done.
void undo(EditorState& state);
void redo(EditorState& state);
