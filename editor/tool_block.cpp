// The block: marked from the anchor to the cursor, shown so that it stands
// out over every cell; copied, cut, filled or mirrored by its commands. A
// mask narrows it to the cells of one colour: those alone show marked and
// are copied, cut and filled (the mirror takes the whole block).
#include <span>
#include <utility>

#include "piece_edits.h"
#include "symmetry.h"
#include "tool.h"

namespace {

ToolOutcome mirrored(const EditorState& state, Mirror mirror) {
  const Area area = state.block();
  Edit edit;
  for (ArtPlace place : area_places(area)) {
    ArtPlace from = mirror == Mirror::LEFT_RIGHT ? ArtPlace{area.left + area.right - place.column, place.row}
                                                 : ArtPlace{place.column, area.top + area.bottom - place.row};
    ArtCell cell = state.document.at(from.column, from.row);
    cell.code = mirrored_code(cell.code, mirror);
    edit.cells.push_back({place, cell});
  }
  return {.edit = changing_only(state.document, std::move(edit))};
}

bool masked_out(const EditorState& state, ArtPlace place) {
  return state.block_mask && !same_colours(state.document.at(place.column, place.row), *state.block_mask);
}

// The block's cells, those a mask leaves out as blanks.
CellBlock block_cells(const EditorState& state) {
  const Area area = state.block();
  CellBlock block{area.columns(), area.rows(), {}};
  for (ArtPlace place : area_places(area))
    block.cells.push_back(masked_out(state, place) ? BLANK_ART_CELL : state.document.at(place.column, place.row));
  return block;
}

std::vector<ShownCell> block_shown(const EditorState& state) {
  std::vector<ShownCell> shown;
  for (ArtPlace place : block_places(state))
    shown.push_back({place, marked_look(cell_look(state.document.at(place.column, place.row)))});
  return shown;
}

}  // namespace

const Tool BLOCK_TOOL{.name = "blok",
                      .enter_does = nullptr,
                      .esc_does = "porzu\x86 blok",
                      .again = Again::LEAVES,
                      .shows = block_shown};

std::vector<ArtPlace> block_places(const EditorState& state) {
  std::vector<ArtPlace> places = area_places(state.block());
  std::erase_if(places, [&](ArtPlace place) { return masked_out(state, place); });
  return places;
}

ToolOutcome copy_block(const EditorState& state) { return {.clipboard = block_cells(state)}; }

ToolOutcome cut_block(const EditorState& state) {
  return {.edit = cells_to(state.document, block_places(state), BLANK_ART_CELL),
          .clipboard = block_cells(state),
          .leaves_tool = true};
}

ToolOutcome fill_block(const EditorState& state) {
  return {.edit = cells_to(state.document, block_places(state), state.pen_cell())};
}

ToolOutcome mirror_left_right(const EditorState& state) { return mirrored(state, Mirror::LEFT_RIGHT); }
ToolOutcome mirror_top_bottom(const EditorState& state) { return mirrored(state, Mirror::TOP_BOTTOM); }
