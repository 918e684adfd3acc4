/*
 * Turns what the room sends into calls on the editor's state, and an own change or cursor into the
 * room's form. take_room_message tells the kinds apart by the variant's alternative and hands
 * edits of the piece on to take_change; a message that matches no branch changes nothing. Going
 * out, room_edit and room_pointer just build a value from their argument and touch no state.
 */
#include "room_messages.h"

#include "room_editing.h"
#include "room_state.h"

namespace {

std::string nick_of(const EditorState& state, int id) {
  for (const RoomPeer& peer : state.room.peers)
    if (peer.id == id) return peer.nick;
  return "kto\u015b";
}

void take_change(EditorState& state, const Change& change) {
  if (const Draw* draw = std::get_if<Draw>(&change.edit)) {
    room_change(state, change.id, change.seq, Edit{{}, {{{draw->x, draw->y}, draw->block}}}, draw->undo_of);
  } else if (const CanvasSize* size = std::get_if<CanvasSize>(&change.edit)) {
    room_change(state, change.id, change.seq, Edit{ArtSize{size->columns, size->rows}, {}}, std::nullopt);
  } else {
    // The piece's record and flags: no cell, nothing of the own history.
    apply_to_doc(state.room.ordered, change.edit);
    // Both copies take the edit, the room's ordered one and the shown document; with one left out,
    // the two would differ in it.
    apply_to_doc(state.document, change.edit);
  }
}

}  // namespace

void take_room_message(EditorState& state, const Message& message) {
  if (const Welcome* welcome = std::get_if<Welcome>(&message)) {
    room_joined(state, welcome->id);
    if (welcome->doc) room_piece(state, *welcome->doc);
    for (const User& user : welcome->users) room_peer_joined(state, user.id, user.nick);
  } else if (const Refused* refused = std::get_if<Refused>(&message)) {
    state.art.status = "Odmowa: " + refused->reason;
  } else if (const Joined* joined = std::get_if<Joined>(&message)) {
    room_peer_joined(state, joined->user.id, joined->user.nick);
    state.art.status = joined->user.nick + " do\u0142\u0105cza";
  } else if (const Left* left = std::get_if<Left>(&message)) {
    // The nick is looked up before the peer is taken out: for an id not among the peers nick_of
    // has just its fallback word.
    state.art.status = nick_of(state, left->id) + " wychodzi";
    room_peer_left(state, left->id);
  } else if (const Pointer* pointer = std::get_if<Pointer>(&message)) {
    if (pointer->type == MessageType::CURSOR) room_peer_pointed(state, pointer->id, ArtPlace{pointer->x, pointer->y});
  } else if (const HideCursor* hide = std::get_if<HideCursor>(&message)) {
    room_peer_pointed(state, hide->id, std::nullopt);
  } else if (const Chat* chat = std::get_if<Chat>(&message)) {
    state.art.status = "<" + chat->line.nick + "> " + chat->line.text;
  } else if (const Change* change = std::get_if<Change>(&message)) {
    take_change(state, *change);
  } else if (const ErrorReply* error = std::get_if<ErrorReply>(&message)) {
    // An undo the room left undone says so as the own undo does.
    room_refused(state, error->undo_of ? kept_cells_status(1) : error->text);
  }
}

RoomEdit room_edit(const OwnChange& change) {
  // A size wins and the cells are not looked at. Without one, the edit must hold at least one
  // cell, and the first alone is sent.
  if (change.edit.size) return CanvasSize{change.edit.size->columns, change.edit.size->rows};
  const CellChange& cell = change.edit.cells.front();
  return Draw{cell.place.column, cell.place.row, cell.cell, change.undo_of};
}

Pointer room_pointer(ArtPlace cursor) { return {MessageType::CURSOR, 0, cursor.column, cursor.row}; }
