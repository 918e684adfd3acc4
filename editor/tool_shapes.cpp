// The shapes: a line, a rectangle, an ellipse, each outline or filled, from
// the anchor to the cursor, shown as they will be drawn until Enter, their
// key again or the mouse's release draws them. In half-block pixels they
// are drawn on the pixels, in the foreground.
#include "shapes.h"
#include "tool.h"

namespace {

enum class Shape { LINE, RECTANGLE, FILLED_RECTANGLE, ELLIPSE, FILLED_ELLIPSE };

// A text cell is twice as tall as it is wide, a half-block pixel as tall.
constexpr int CELL_ASPECT = 2, PIXEL_ASPECT = 1;

// The places of the shape from the anchor to the other end, each once.
std::vector<ArtPlace> shape_places(Shape shape, ArtPlace anchor, ArtPlace end) {
  if (shape == Shape::LINE) {
    std::vector<ArtPlace> line = line_after(anchor, end);
    line.insert(line.begin(), anchor);
    return line;
  }
  if (shape == Shape::ELLIPSE || shape == Shape::FILLED_ELLIPSE)
    return ellipse_places(anchor, end, shape == Shape::FILLED_ELLIPSE);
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

// The shape's edit as the state stands: on cells in the pen, or on pixels
// in the foreground; an ellipse stretched as a circle keeps round.
template <Shape SHAPE>
Edit shape_edit(const EditorState& state) {
  const bool pixels = state.mode == EditorMode::ART && state.art.half_blocks;
  const ArtPlace anchor = pixels ? state.anchor_pixel() : state.anchor;
  ArtPlace end = pixels ? state.cursor_pixel() : state.cursor;
  if (state.mode == EditorMode::ART && state.art.round)
    end = circle_corner(anchor, end, pixels ? PIXEL_ASPECT : CELL_ASPECT);
  const std::vector<ArtPlace> places = shape_places(SHAPE, anchor, end);
  if (pixels) return pixels_to(state.document, places, state.current_colour);
  return cells_to(state.document, places, state.pen_cell());
}

template <Shape SHAPE>
std::vector<ShownCell> shape_shown(const EditorState& state) {
  return shown_as_drawn(state, shape_edit<SHAPE>(state));
}

template <Shape SHAPE>
ToolOutcome shape_drawn(const EditorState& state) {
  return {.edit = shape_edit<SHAPE>(state), .leaves_tool = true};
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
const Tool ELLIPSE_TOOL = shape_tool<Shape::ELLIPSE>("elipsa");
const Tool FILLED_ELLIPSE_TOOL = shape_tool<Shape::FILLED_ELLIPSE>("elipsa pe\x88na");
