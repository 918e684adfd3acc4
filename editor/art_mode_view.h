// The art editor's screen, drawn whole from the editor's state after every
// input: the piece through the viewport over all but the bottom row, what
// the active tool shows over it, the palette panel beside it where the
// screen is wider than the piece, and the status row. The painter's diff
// then sends only what changed, so a key costs the same whatever the
// piece's size.
#pragma once
#include <optional>
#include <string>

#include "editor_state.h"

// The panel: a colour a row, its swatch between the markers of the
// foreground and the background, then its number.
constexpr int PALETTE_PANEL_COLUMNS = 7;
constexpr int PALETTE_COLOURS = 16;

// The viewport on a screen of columns x rows: the piece's cells from the
// top left over all rows but the status row, as many columns as the screen
// has (less the panel's where it is wider than the piece). The view moves
// only as far as keeps the cursor in sight, sideways too.
void fit_viewport(EditorState& state, int screen_columns, int screen_rows);
// Where the panel's first column stands, or 0 where the screen has no room
// for it.
int palette_panel_x(const EditorState& state, int screen_columns);
// The colour whose row of the panel is at the screen cell, if any.
std::optional<int> palette_colour_at(const EditorState& state, int screen_columns, int x, int y);
// The backgrounds a piece takes: the 16 with iCE colours, else the 8 dark.
int background_count(const ArtPiece& piece);

// What the status row names besides the state: the file and whether it
// holds what the editor shows.
struct ArtFileShown {
  std::string name;  // UTF-8
  bool changed = false;
};

// The whole screen from the state.
void draw_art_mode(const EditorState& state, const ArtFileShown& file);
// The parts, each drawn from the state alone.
void draw_art_document(const EditorState& state);
// Others' cursors in a room: each a marked cell in the person's colour, the
// name beside it.
void draw_room_peers(const EditorState& state);
void draw_palette_panel(const EditorState& state);
void draw_status_row(const EditorState& state, const ArtFileShown& file);
// A question on the status row and the answer typed so far, the cursor
// after it (UTF-8 both).
void draw_status_question(const EditorState& state, const std::string& question, const std::string& answer);
// Every key of the art editor in a box over the screen's middle, in one or
// two columns as the screen has room, and in pages where even two columns
// do not hold them: draws page `page` (from 0) and returns how many there are.
int draw_art_help(const EditorState& state, int page);
