// The drawing loop on a new drawing's screen, as the menu's "1" starts it, for
// the benchmarks that hand the editor their keys on faces of their own.
#pragma once
#include "console.h"
#include "drawing_loop.h"
#include "picture_document.h"
#include "picture_screen.h"
#include "side_panel.h"

// 1 when the drawing ended with the picture changed, else 0.
inline int draw_new_picture() {
  clear_window();
  draw_frame();
  draw_side_panel();
  EditorState state;
  state.document = cleared_document();
  drawing_loop(state);
  return state.picture_modified ? 1 : 0;
}
