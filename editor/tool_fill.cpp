// The flood fill: the connected region of cells that look like the one under
// the cursor, four neighbours at a time and never round the document's
// edges, in the pen.
#include "tool.h"

namespace {

ToolOutcome flood_fill(const EditorState& state) {
  const ArtPiece& document = state.document;
  const ArtCell like = document.at(state.cursor.column, state.cursor.row);
  std::vector<bool> seen(document.cells.size());
  auto index = [&](ArtPlace place) { return static_cast<std::size_t>(place.row) * document.columns + place.column; };
  std::vector<ArtPlace> region, waiting{state.cursor};
  seen[index(state.cursor)] = true;
  while (!waiting.empty()) {
    ArtPlace at = waiting.back();
    waiting.pop_back();
    region.push_back(at);
    for (ArtPlace next : {ArtPlace{at.column - 1, at.row}, ArtPlace{at.column + 1, at.row},
                          ArtPlace{at.column, at.row - 1}, ArtPlace{at.column, at.row + 1}}) {
      if (!state.in_document(next) || seen[index(next)]) continue;
      seen[index(next)] = true;
      if (look_alike(document.at(next.column, next.row), like)) waiting.push_back(next);
    }
  }
  return {.edit = cells_to(document, region, state.pen_cell())};
}

}  // namespace

const Tool FLOOD_FILL_TOOL{.name = "wype\x88nianie", .enter_does = nullptr, .esc_does = nullptr, .instant = true,
                           .finish = flood_fill};
