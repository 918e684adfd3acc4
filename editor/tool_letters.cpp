// Big letters: what is typed while the tool is active is written in the font
// chosen last, its top left corner at the cursor, in the current colours (a
// colour font in its own), shown over the piece as it grows; Enter stamps
// it as one step. A font's transparent cells leave the piece as it is.
#include "tool.h"

namespace {

std::vector<CellChange> letter_cells(const EditorState& state) {
  std::vector<CellChange> cells;
  if (!state.art.letter_font) return cells;
  const LetterBlock block = write_in_letters(*state.art.letter_font, state.art.letters);
  for (int row = 0; row < block.rows; ++row)
    for (int column = 0; column < block.columns; ++column) {
      const auto& cell = block.cells[static_cast<std::size_t>(row) * block.columns + column];
      const ArtPlace place{state.cursor.column + column, state.cursor.row + row};
      if (cell && state.in_document(place))
        cells.push_back({place, letter_art_cell(*cell, state.current_colour, state.current_background,
                                                state.document.ice_colours)});
    }
  return cells;
}

std::vector<ShownCell> letters_shown(const EditorState& state) {
  std::vector<ShownCell> shown;
  for (const CellChange& cell : letter_cells(state)) shown.push_back({cell.place, cell_look(cell.cell)});
  return shown;
}

ToolOutcome letters_stamped(const EditorState& state) {
  Edit edit;
  edit.cells = letter_cells(state);
  return {.edit = changing_only(state.document, std::move(edit)), .leaves_tool = true};
}

bool font_chosen(const EditorState& state) { return state.art.letter_font.has_value(); }

}  // namespace

const Tool BIG_LETTERS_TOOL{.name = "du\xBE" "e litery",
                            .enter_does = "odci\x98nij",
                            .esc_does = "porzu\x86",
                            .anchored = false,
                            .can_start = font_chosen,
                            .shows = letters_shown,
                            .finish = letters_stamped};
