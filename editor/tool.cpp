/*
 * Drives the active tool, which state.tool points to, and makes what it works out. A tool's
 * functions read a const state and return a ToolOutcome; carry_out then writes it into the state.
 * With the mouse, tool_press opens a stroke, tool_drag moves the cursor while it is open, and
 * tool_release closes it and finishes the tool. The helpers below turn places and pixels into
 * edits without the cells that would not change, and work out how marked and floating cells look.
 */
#include "tool.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "cp852.h"

#include "drawing_keys.h"
#include "half_blocks.h"
#include "picture_document.h"

namespace {

// The picked cell's colour and brush, as far as the mode's keys offer them:
// the picture mode takes only a colour and a brush its keys choose.
void take_picked(EditorState& state, const ArtCell& cell) {
  if (state.mode == EditorMode::ART) {
    state.current_colour = cell.foreground;
    state.current_background = cell.background;
    state.current_brush = cell.code;
    return;
  }
  // Colour and brush are tested apart, so a cell may give one and not the other; what no key
  // chooses leaves the current one standing.
  if (const int colour = colour_word(cell); key_of_colour(colour)) {
    state.current_colour = colour;
    state.picture_screen.marked_colour = colour;
    ++state.picture_screen.markers_shown;
  }
  if (key_of_brush(cell.code)) state.current_brush = cell.code;
}

}  // namespace

void carry_out(EditorState& state, const ToolOutcome& outcome) {
  // Leaving first clears the block's mask and the stroke, which costs the outcome nothing: it was
  // worked out in full before this call.
  if (outcome.leaves_tool) leave_tool(state);
  if (outcome.clipboard) state.clipboard = *outcome.clipboard;
  if (outcome.picked) take_picked(state, *outcome.picked);
  apply_step(state, outcome.edit);
}

bool use_tool(EditorState& state, const Tool& tool) {
  if (tool.instant) {
    if (!state.painting() && !tool.any_time) return false;
    // Called without a test for nullptr, so an instant tool's record must have a finish.
    carry_out(state, tool.finish(state));
  } else if (state.painting()) {
    if (tool.can_start && !tool.can_start(state)) return false;
    // The record's address is kept and later compared to know the tool again, so a Tool must
    // outlive its use and not be passed as a copy.
    state.tool = &tool;
    state.anchor = state.cursor;
    state.art.anchor_lower = state.art.cursor_lower;
    state.art.round = false;
  } else if (state.tool == &tool) {
    if (tool.again == Again::FINISHES)
      finish_tool(state);
    else
      leave_tool(state);
  } else {
    return false;
  }
  return true;
}

void finish_tool(EditorState& state) {
  if (state.tool && state.tool->finish) carry_out(state, state.tool->finish(state));
}

// Clearing the stroke ends a drag under way: the release that follows finds none active and
// finishes nothing.
void leave_tool(EditorState& state) {
  state.tool = nullptr;
  state.stroke = {};
  state.block_mask.reset();
}

void run_command(EditorState& state, const Tool& tool, ToolCommand command) {
  if (state.tool == &tool) carry_out(state, command(state));
}

void move_tool(EditorState& state, int columns, int rows) {
  state.cursor = state.held_in_document({state.cursor.column + columns, state.cursor.row + rows});
}

// Needs an active tool, as state.tool is read unchecked. One that is not anchored just has its
// cursor moved.
void tool_press(EditorState& state, ArtPlace place) {
  state.stroke = {true, false, place};
  state.cursor = place;
  if (state.tool->anchored) {
    state.anchor = place;
    state.art.anchor_lower = state.art.cursor_lower;
  }
}

void tool_drag(EditorState& state, ArtPlace place) {
  if (state.stroke.active) state.cursor = place;
}

void tool_release(EditorState& state, ArtPlace place) {
  if (!state.stroke.active) return;
  state.stroke.active = false;
  // The cursor is set before finishing, so that the tool's work reaches the cell of the release.
  state.cursor = place;
  finish_tool(state);
}

std::vector<ShownCell> tool_overlay(const EditorState& state) {
  if (!state.tool || !state.tool->shows) return {};
  return state.tool->shows(state);
}

// Bresenham's line: dy is kept negative, and both tests use the same doubled error, so one step
// may go across and down at once. From (0,0) to (3,1) the error starts at 2 and the cells are
// (1,0), (2,1), (3,1). Equal ends give an empty line.
std::vector<ArtPlace> line_after(ArtPlace from, ArtPlace to) {
  int dx = std::abs(to.column - from.column), dy = -std::abs(to.row - from.row);
  int step_x = from.column < to.column ? 1 : -1, step_y = from.row < to.row ? 1 : -1;
  int error = dx + dy;
  std::vector<ArtPlace> line;
  for (ArtPlace at = from; at != to;) {
    int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      at.column += step_x;
    }
    if (twice <= dx) {
      error += dx;
      at.row += step_y;
    }
    line.push_back(at);
  }
  return line;
}

std::vector<ArtPlace> area_places(const Area& area) {
  std::vector<ArtPlace> places;
  for (int row = area.top; row <= area.bottom; ++row)
    for (int column = area.left; column <= area.right; ++column) places.push_back({column, row});
  return places;
}

// Overlapping stamps add just their new cells: a square brush of size 3 at (5,5) and then (6,5)
// gives 9 cells and 3 more, well inside the document. The search through the cover keeps the order
// painted, but slows as the cover grows.
std::vector<ArtPlace> brush_cover(const EditorState& state, const std::vector<ArtPlace>& centres) {
  std::vector<ArtPlace> cover;
  for (ArtPlace centre : centres)
    for (ArtPlace place : brush_places(centre, state.brush.size, state.brush.shape))
      if (state.in_document(place) && std::find(cover.begin(), cover.end(), place) == cover.end())
        cover.push_back(place);
  return cover;
}

Edit cells_to(const ArtPiece& document, const std::vector<ArtPlace>& places, const ArtCell& cell) {
  Edit edit;
  edit.cells.reserve(places.size());
  for (ArtPlace place : places) edit.cells.push_back({place, cell});
  return changing_only(document, std::move(edit));
}

Edit pixels_to(const ArtPiece& document, const std::vector<ArtPlace>& pixels, int colour) {
  Edit edit;
  std::unordered_map<long, std::size_t> cell_of;  // a cell's index in the document: its place in the edit
  for (ArtPlace pixel : pixels) {
    const ArtPlace place{pixel.column, pixel.row / 2};
    // The pixel's own row is tested because division rounds towards zero: row -1 would otherwise
    // land in cell row 0.
    if (pixel.row < 0 || place.column < 0 || place.column >= document.columns || place.row >= document.rows)
      continue;
    auto [at, fresh] = cell_of.try_emplace(static_cast<long>(place.row) * document.columns + place.column,
                                           edit.cells.size());
    // The entry starts as the document's cell, so a half not painted keeps its colour. Pixel rows
    // 6 and 7 of a column share cell row 3: the second finds the entry and paints its lower half.
    if (fresh) edit.cells.push_back({place, document.at(place.column, place.row)});
    ArtCell& cell = edit.cells[at->second].cell;
    cell = with_half_painted(cell, pixel.row % 2 == 0, colour, document.ice_colours);
  }
  return changing_only(document, std::move(edit));
}

std::vector<ShownCell> shown_as_drawn(const EditorState& state, const Edit& edit) {
  const Edit drawn = state.mode == EditorMode::ART
                         ? mirrored_edit(state.document, edit, state.art.symmetry, state.art.half_blocks)
                         : edit;
  std::vector<ShownCell> shown;
  shown.reserve(drawn.cells.size());
  for (const CellChange& change : drawn.cells) shown.push_back({change.place, cell_look(change.cell)});
  return shown;
}

std::string block_text(const CellBlock& block, CodePage code_page) {
  std::string text;
  for (int row = 0; row < block.rows; ++row) {
    for (int column = 0; column < block.columns; ++column) {
      const ArtCell& cell = block.at(column, row);
      const bool blank = blank_glyph(cell.code) || solid_colour(cell) == 0;
      // Only the code's low byte picks the glyph. Blanks become spaces rather than being skipped,
      // so that the columns stay in line.
      const char32_t glyph = blank ? U' ' : code_page_glyph(code_page, static_cast<std::uint8_t>(cell.code));
      append_utf8(text, glyph < 32 || glyph == 127 ? U' ' : glyph);
    }
    text += '\n';
  }
  return text;
}

namespace {

constexpr std::uint8_t LIGHT_GREY = 7, DARK_GREY = 8;
constexpr std::uint8_t SHADE = 177, LIGHT_SHADE = 176;

// The background is cut to its low three bits, while the foreground must already be 0-15.
// Foreground 4 on background 7 without blink gives 0x74.
std::uint8_t attr_of(int foreground, int background, bool blink) {
  return static_cast<std::uint8_t>(foreground | (background & 7) << 4 | (blink ? ATTR_BLINK : 0));
}

// The one colour a look shows alone, or -1.
int solid_look(const ScreenCell& look) {
  const ArtCell cell{look.code, static_cast<std::uint8_t>(attr_foreground(look.attr)),
                     static_cast<std::uint8_t>(attr_background(look.attr))};
  return solid_colour(cell);
}

}  // namespace

ScreenCell marked_look(const ScreenCell& look) {
  const bool blink = attr_blink(look.attr);
  const int solid = solid_look(look);
  // A cell of one colour: black as a grey ground, any other as its shade.
  if (solid == 0) return {' ', attr_of(0, LIGHT_GREY, false)};
  // Light grey gets a black ground, since its shade on grey would not show.
  if (solid > 0) return {SHADE, attr_of(solid, solid == LIGHT_GREY ? 0 : LIGHT_GREY, blink)};
  // A glyph: on a grey ground, itself black where it is grey.
  const int foreground = attr_foreground(look.attr);
  return {look.code, attr_of(foreground == LIGHT_GREY ? 0 : foreground, LIGHT_GREY, blink)};
}

ScreenCell floating_look(const ScreenCell& look) {
  // Black alone would blink unseen, so it gets a dark grey shade; other cells keep their look and
  // gain the blink bit.
  if (solid_look(look) == 0) return {LIGHT_SHADE, attr_of(DARK_GREY, 0, true)};
  return {look.code, static_cast<std::uint8_t>(look.attr | ATTR_BLINK)};
}
