// The colour picker: the colours and the code of the document's cell under
// the cursor (never what a tool shows over it), taken as the mode's keys
// offer them.
#include "tool.h"

namespace {

ToolOutcome picked(const EditorState& state) {
  return {.picked = state.document.at(state.cursor.column, state.cursor.row)};
}

}  // namespace

const Tool COLOUR_PICKER_TOOL{.name = "pobranie koloru", .enter_does = nullptr, .esc_does = nullptr,
                              .instant = true, .any_time = true, .finish = picked};
