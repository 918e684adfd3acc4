// The editor's key loop over the canvas.
#pragma once

// Runs until Esc; picture_modified then tells whether the picture changed.
void drawing_loop();
