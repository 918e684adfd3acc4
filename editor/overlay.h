// What the screen shows over the picture while a tool is active, never in
// the picture itself: the shape before it is drawn, the block marked, the
// paste floating at the cursor.
#pragma once
#include "changes.h"
#include "drawing_session.h"

// The cells over the picture as the session's tool stands: a shape in the
// pen; the block's cells on a light grey ground (its black cells grey); the
// clipboard's cells at the cursor, as far as the canvas reaches.
Overlay overlay_of(const DrawingSession& session);

// Shows the overlay as the tool now stands, and the picture again where the
// one shown before stood and this one does not. The text background is left
// black; the caller puts the pen back.
void show_overlay(DrawingSession& session);
