// The flood fill: the connected region of cells that look like the one under
// the cursor, four neighbours at a time and never round the document's
// edges, in the pen; in half-block pixels, the region of pixels of the
// colour of the one under the cursor, in the foreground.
#include "half_blocks.h"
#include "tool.h"

namespace {

// The places of a grid of columns x rows connected to `start` through
// places alike to it, side by side.
template <typename Alike>
std::vector<ArtPlace> region_of(ArtPlace start, int columns, int rows, Alike alike) {
  std::vector<bool> seen(static_cast<std::size_t>(columns) * rows);
  auto index = [&](ArtPlace place) { return static_cast<std::size_t>(place.row) * columns + place.column; };
  std::vector<ArtPlace> region, waiting{start};
  seen[index(start)] = true;
  while (!waiting.empty()) {
    ArtPlace at = waiting.back();
    waiting.pop_back();
    region.push_back(at);
    for (ArtPlace next : {ArtPlace{at.column - 1, at.row}, ArtPlace{at.column + 1, at.row},
                          ArtPlace{at.column, at.row - 1}, ArtPlace{at.column, at.row + 1}}) {
      if (next.column < 0 || next.row < 0 || next.column >= columns || next.row >= rows || seen[index(next)]) continue;
      seen[index(next)] = true;
      if (alike(next)) waiting.push_back(next);
    }
  }
  return region;
}

int pixel_colour(const ArtPiece& document, ArtPlace pixel) {
  const HalfColours halves = half_colours(document.at(pixel.column, pixel.row / 2));
  return pixel.row % 2 == 0 ? halves.upper : halves.lower;
}

ToolOutcome flood_fill(const EditorState& state) {
  const ArtPiece& document = state.document;
  if (state.mode == EditorMode::ART && state.art.half_blocks) {
    const int like = pixel_colour(document, state.cursor_pixel());
    const std::vector<ArtPlace> region = region_of(state.cursor_pixel(), document.columns, document.rows * 2,
                                                   [&](ArtPlace pixel) { return pixel_colour(document, pixel) == like; });
    return {.edit = pixels_to(document, region, state.current_colour)};
  }
  const ArtCell like = document.at(state.cursor.column, state.cursor.row);
  const std::vector<ArtPlace> region = region_of(state.cursor, document.columns, document.rows, [&](ArtPlace place) {
    return look_alike(document.at(place.column, place.row), like);
  });
  return {.edit = cells_to(document, region, state.pen_cell())};
}

}  // namespace

const Tool FLOOD_FILL_TOOL{.name = "wype\x88nianie", .enter_does = nullptr, .esc_does = nullptr, .instant = true,
                           .finish = flood_fill};
