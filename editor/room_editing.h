// Drawing in a room with others, as inputs of the editor's state. Pure and
// console-free, in the editor's own terms (Edit, ArtPlace), so that the
// terminal's link and the page's drive it alike: the link's messages are
// turned into the calls below, and what the state hands back is sent.
//
// The room's order is the truth. An own input changes the document at once;
// room_after_input then queues each cell it changed (and a new size) as an
// OwnChange, which the loop takes with take_outgoing and hands to the link,
// in order, joined or not: while the link is down they wait there.
// A change from the room (room_change) is applied outside the own history,
// so the own undo never takes it back, and it leaves the cursor, the anchor
// and any tool in progress as they are. It shows at once, except on a cell
// where an own change is still on its way: the room orders that one later,
// so it is what the cell ends as. An own change the room refuses is taken
// back to what the room has there.
// Undo takes back the own drawing alone: a cell someone else has drawn on
// since is left as it is (the status row says how many), and the undo names
// the own change it takes back, so that the room too leaves a cell that
// someone drew on before the undo reached it.
//
// A loop, per input: start_input; the key, the mouse or the link's message;
// for an own input room_after_input; then take_outgoing and send it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor_state.h"

// Drawing in a room begins: the link on its way, the document the one drawn
// on until the room's comes.
void room_connecting(EditorState& state);
// The room's piece, on joining or when the room is too far ahead to send
// what was missed: the document becomes it, with the own changes still on
// their way drawn over it. The view draws it whole.
void room_piece(EditorState& state, const ArtPiece& piece);
// Joined (or joined again) as person `own_id`: the others are named anew
// by room_peer_joined, and the own cursor is handed on.
void room_joined(EditorState& state, int own_id);
// The link dropped: drawing goes on, the own changes wait; nobody else is
// known until the link is back.
void room_dropped(EditorState& state);

// Another person in the room, on joining or as the room names those in it;
// the own cursor is then handed on again, for them to see.
void room_peer_joined(EditorState& state, int id, const std::string& nick);
void room_peer_left(EditorState& state, int id);
// Where another person points; nothing: their cursor is hidden.
void room_peer_pointed(EditorState& state, int id, std::optional<ArtPlace> place);

// A change in the room's order: number seq, made by person `person` (own
// or another's), one cell or a new size; undo_of as the room sent it.
void room_change(EditorState& state, int person, std::uint64_t seq, const Edit& edit,
                 std::optional<std::uint64_t> undo_of);
// The room refused the oldest own change on its way, saying why (UTF-8, for
// the status row): the cell shows what the room has there.
void room_refused(EditorState& state, const std::string& why);

// After an own input: the cells it changed, its new size and where the own
// cursor went, queued for the room.
void room_after_input(EditorState& state);

struct RoomOutgoing {
  std::vector<OwnChange> changes;
  std::optional<ArtPlace> cursor;
};
RoomOutgoing take_outgoing(EditorState& state);

// Whether the cell shows what someone else drew (or what was there on
// joining), with no own change of it on its way: an undo leaves it.
bool drawn_by_others(const SharedRoom& room, ArtPlace place);
// The status row's line for an undo that left cells as they are.
std::string kept_cells_status(std::size_t cells);
// The colour another person's cursor and name show in: a background, 1-6.
int peer_colour(int id);
