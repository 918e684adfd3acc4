// The paste: the clipboard floating with its top left corner at the cursor,
// as far as the document reaches, shown as floating until it is dropped;
// Enter or the mouse's release stamps it, and it floats on. Transparent
// stamps leave out its black cells, both shown and stamped.
#include "tool.h"

namespace {

// A cell that shows black alone: with transparent stamps, what is under it
// stays.
bool transparent(const ArtCell& cell) { return solid_colour(cell) == 0; }

std::vector<CellChange> floating_cells(const EditorState& state) {
  const CellBlock& block = state.clipboard;
  std::vector<CellChange> cells;
  for (int row = 0; row < block.rows; ++row)
    for (int column = 0; column < block.columns; ++column) {
      ArtPlace place{state.cursor.column + column, state.cursor.row + row};
      const ArtCell& cell = block.at(column, row);
      if (state.in_document(place) && !(state.art.transparent_stamps && transparent(cell))) cells.push_back({place, cell});
    }
  return cells;
}

std::vector<ShownCell> paste_shown(const EditorState& state) {
  std::vector<ShownCell> shown;
  for (const CellChange& cell : floating_cells(state)) shown.push_back({cell.place, floating_look(cell_look(cell.cell))});
  return shown;
}

ToolOutcome stamped(const EditorState& state) {
  Edit edit;
  edit.cells = floating_cells(state);
  return {.edit = changing_only(state.document, std::move(edit))};
}

bool clipboard_held(const EditorState& state) { return !state.clipboard.empty(); }

}  // namespace

const Tool PASTE_TOOL{.name = "wklejanie",
                      .enter_does = "odci\x98nij",
                      .esc_does = "porzu\x86",
                      .anchored = false,
                      .again = Again::LEAVES,
                      .can_start = clipboard_held,
                      .shows = paste_shown,
                      .finish = stamped};
