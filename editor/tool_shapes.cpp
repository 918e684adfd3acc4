// The shapes: a line, a rectangle and a filled rectangle from the anchor to
// the cursor, shown in the pen until Enter, their key again or the mouse's
// release draws them.
#include "tool.h"

namespace {

enum class Shape { LINE, RECTANGLE, FILLED_RECTANGLE };

// The cells of the shape from the anchor to the other end, each once.
std::vector<ArtPlace> shape_places(Shape shape, ArtPlace anchor, ArtPlace end) {
  if (shape == Shape::LINE) {
    std::vector<ArtPlace> line = line_after(anchor, end);
    line.insert(line.begin(), anchor);
    return line;
  }
  const Area area = Area::between(anchor, end);
  if (shape == Shape::FILLED_RECTANGLE || area.columns() <= 2 || area.rows() <= 2) return area_places(area);
  std::vector<ArtPlace> outline;
  for (int column = area.left; column <= area.right; ++column) outline.push_back({column, area.top});
  for (int row = area.top + 1; row < area.bottom; ++row) {
    outline.push_back({area.left, row});
    outline.push_back({area.right, row});
  }
  for (int column = area.left; column <= area.right; ++column) outline.push_back({column, area.bottom});
  return outline;
}

template <Shape SHAPE>
std::vector<ShownCell> shape_shown(const EditorState& state) {
  const ScreenCell look = cell_look(state.pen_cell());
  std::vector<ShownCell> shown;
  for (ArtPlace place : shape_places(SHAPE, state.anchor, state.cursor)) shown.push_back({place, look});
  return shown;
}

template <Shape SHAPE>
ToolOutcome shape_drawn(const EditorState& state) {
  return {.edit = cells_to(state.document, shape_places(SHAPE, state.anchor, state.cursor), state.pen_cell()),
          .leaves_tool = true};
}

template <Shape SHAPE>
constexpr Tool shape_tool(const char* name) {
  return {.name = name,
          .enter_does = "narysuj",
          .esc_does = "porzu\x86",
          .shows = shape_shown<SHAPE>,
          .finish = shape_drawn<SHAPE>};
}

}  // namespace

const Tool LINE_TOOL = shape_tool<Shape::LINE>("linia");
const Tool RECTANGLE_TOOL = shape_tool<Shape::RECTANGLE>("prostok\xA5t");
const Tool FILLED_RECTANGLE_TOOL = shape_tool<Shape::FILLED_RECTANGLE>("prostok\xA5t pe\x88ny");
