// The picture mode's screen drawn from the editor's state: after each input
// the canvas (the document through the viewport, what the active tool shows
// over it), the panel's marker, pen sign and tool rows, and the cursor are
// drawn into the console's screen model wherever they differ from what the
// view last drew, so the model changes exactly where the state did.
#pragma once
#include <vector>

#include "editor_state.h"
#include "text_cell.h"

// The picture's canvas as a viewport: the whole 53 x 22 at screen column 26,
// row 2.
Viewport picture_viewport();

// What a picture's cell looks like on the canvas: its look, but for the
// control codes 7, 8, 10 and 13, which draw nothing there and show blank.
ScreenCell picture_look(const ArtCell& cell);

// A canvas cell as the view last drew it: the document's cell, what the
// screen shows there, and the last turn a tool showed something there.
struct CanvasCell {
  ArtCell cell;
  ScreenCell look;
  long overlaid_in = -1;
};

// What the view last drew: the canvas row by row and which of its cells the
// tool covered, the panel's marker, pen sign and tool rows, and the clears it
// has drawn. Each draw is a turn: it goes over the cells the input changed
// and those a tool shows now or showed before, never the whole canvas.
struct PictureView {
  std::vector<CanvasCell> canvas;
  std::vector<std::size_t> overlaid;
  long turn = 0;
  int markers_shown = 0;
  bool pen_down = true;
  const Tool* tool = nullptr;
  int screens_cleared = 0, canvases_redrawn = 0;
};

// The view of a screen just drawn afresh: the frame and the panel as
// draw_side_panel leaves them, the document shown whole on the canvas (a
// blank canvas passes for cleared cells).
PictureView fresh_view(const EditorState& state);
// Draws the state where it differs from what the view shows (the cells the
// input changed, and what the tool shows); the pen (the text colour) and the
// cursor put back.
void draw_picture_state(const EditorState& state, PictureView& view);
