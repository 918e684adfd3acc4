// Where the room's protocol meets the editor: the room's messages as
// inputs of the editor's state (room_editing.h), and the state's own
// changes as the room's. The terminal's link and the page both use it.
#pragma once
#include "editor_state.h"
#include "protocol.h"

// A message from the room, taken into the state: its changes, the people
// and their cursors, and what the status row says of them.
void take_room_message(EditorState& state, const Message& message);
// An own change as the room's message carries it.
RoomEdit room_edit(const OwnChange& change);
// The own cursor as the room's message carries it.
Pointer room_pointer(ArtPlace cursor);
