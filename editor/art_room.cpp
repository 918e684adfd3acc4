/*
 * Sends the editor's own changes, cursor and chat lines to a room and takes the room's messages
 * back into the editor's state. The editor reaches the room through a pointer, and both work on
 * the one EditorState. In an exchange, sending comes before polling, and a lost connection is
 * looked for last.
 */
#include "art_room.h"

#include <utility>

#include "art_file.h"
#include "room_editing.h"
#include "room_messages.h"

CollabRoom::CollabRoom(CollabOptions options)
    : options_(std::move(options)), client_(std::make_unique<CollabClient>(options_)) {}

CollabRoom::~CollabRoom() { client_->leave(); }

void CollabRoom::exchange(EditorState& state) {
  // The older changes are resent before take_outgoing collects new ones, so they reach the client
  // first.
  if (std::exchange(resend_waiting_, false))
    for (const OwnChange& change : state.room.sent) client_->send_change(room_edit(change));
  RoomOutgoing out = take_outgoing(state);
  for (const OwnChange& change : out.changes) client_->send_change(room_edit(change));
  if (out.cursor) client_->send(room_pointer(*out.cursor));
  for (const Message& message : client_->poll()) take_room_message(state, message);
  if (client_->state() == CollabState::RECONNECTING && state.room.link == RoomLink::JOINED) room_dropped(state);
}

void CollabRoom::say(const std::string& text) {
  client_->send(Chat{{0, options_.nick.value_or(""), options_.group, text}});
}

std::optional<std::string> CollabRoom::refused() const {
  if (client_->state() != CollabState::REFUSED) return std::nullopt;
  return client_->why();
}

void CollabRoom::try_password(const std::string& password) {
  options_.password = password;
  client_ = std::make_unique<CollabClient>(options_);
  resend_waiting_ = true;
}

int art_room_main(CollabOptions options) {
  CollabRoom room(std::move(options));
  // Declared after the room, so that it is destroyed before the room its pointer names.
  ArtEditor editor = art_editor_for(new_art_piece(NEW_ART_SIZE, sauce_date_today()), "", Format::ANSI);
  room_connecting(editor.state);
  editor.room = &room;
  return run_art_editor(editor);
}
