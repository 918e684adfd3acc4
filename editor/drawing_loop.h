// The picture mode's key loop over the canvas: each key and mouse report
// turns the editor's state into the next, then the state is drawn.
#pragma once
#include "editor_state.h"

// Starts the drawing afresh on the state's document and runs until Esc; the
// state's picture_modified then tells whether the picture changed.
void drawing_loop(EditorState& state);
