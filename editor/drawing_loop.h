// The editor's key loop over the canvas.
#pragma once
#include "drawing_session.h"

// Starts the session afresh and runs until Esc; the session's
// picture_modified then tells whether the picture changed.
void drawing_loop(DrawingSession& session);
