// The paste: the clipboard floating with its top left corner at the cursor,
// as far as the document reaches, shown as floating until it is dropped;
// Enter or the mouse's release stamps it, and it floats on.
#include "tool.h"

namespace {

std::vector<CellChange> floating_cells(const EditorState& state) {
  const CellBlock& block = state.clipboard;
  std::vector<CellChange> cells;
  for (int row = 0; row < block.rows; ++row)
    for (int column = 0; column < block.columns; ++column) {
      ArtPlace place{state.cursor.column + column, state.cursor.row + row};
      if (state.in_document(place)) cells.push_back({place, block.at(column, row)});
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
