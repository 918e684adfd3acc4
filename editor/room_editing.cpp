#include "room_editing.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace {

// As many changes back as a room keeps for undo: an own change older than
// that can no longer be undone there, so what it replaced need not be kept.
constexpr std::uint64_t UNDO_REACH = 20000;

// Backgrounds, so that a marked cell shows its glyph in white over one.
constexpr std::array<int, 6> PEER_COLOURS{4, 2, 6, 3, 5, 1};

bool own_person(const SharedRoom& room, int person) {
  return std::find(room.own_ids.begin(), room.own_ids.end(), person) != room.own_ids.end();
}

int sent_at(const SharedRoom& room, ArtPlace place) {
  auto found = room.sent_at.find(room_cell_key(place));
  return found == room.sent_at.end() ? 0 : found->second;
}

std::uint64_t own_seq_at(const SharedRoom& room, ArtPlace place) {
  auto found = room.own_seq.find(room_cell_key(place));
  return found == room.own_seq.end() ? 0 : found->second;
}

void hand_on(SharedRoom& room, OwnChange change) {
  for (const CellChange& cell : change.edit.cells) ++room.sent_at[room_cell_key(cell.place)];
  room.sent.push_back(change);
  room.outgoing.push_back(std::move(change));
}

// The oldest own change on its way has been ordered or refused.
OwnChange forget_oldest_sent(SharedRoom& room) {
  OwnChange oldest = std::move(room.sent.front());
  room.sent.pop_front();
  for (const CellChange& cell : oldest.edit.cells) {
    auto found = room.sent_at.find(room_cell_key(cell.place));
    if (found != room.sent_at.end() && --found->second == 0) room.sent_at.erase(found);
  }
  return oldest;
}

// A cursor, an anchor held to a piece made smaller.
void hold_in_document(EditorState& state) {
  state.cursor = state.held_in_document(state.cursor);
  state.anchor = state.held_in_document(state.anchor);
}

// The document as the room has it, the own changes on their way over it.
void show_ordered(EditorState& state) {
  SharedRoom& room = state.room;
  state.document = room.ordered;
  for (const OwnChange& change : room.sent) apply(state.document, change.edit);
  room.size = {state.document.columns, state.document.rows};
  hold_in_document(state);
}

void note_ordered(SharedRoom& room, bool own, std::uint64_t seq, const Edit& edit,
                  std::optional<std::uint64_t> undo_of) {
  apply(room.ordered, edit);
  if (edit.size)
    std::erase_if(room.own_seq, [&](const auto& entry) {
      const int row = static_cast<int>(entry.first >> 32), column = static_cast<int>(entry.first & 0xFFFFFFFF);
      return column >= edit.size->columns || row >= edit.size->rows;
    });
  for (const CellChange& cell : edit.cells) {
    const std::int64_t key = room_cell_key(cell.place);
    if (!own) {
      room.own_seq.erase(key);
      continue;
    }
    const std::uint64_t before = own_seq_at(room, cell.place);
    room.own_seq_before[seq] = before;
    // An undone change gives the cell back to the own change before it, as
    // the room does, so that that one can be undone in turn.
    std::uint64_t now = seq;
    if (undo_of) {
      auto found = room.own_seq_before.find(*undo_of);
      now = found == room.own_seq_before.end() ? 0 : found->second;
    }
    if (now)
      room.own_seq[key] = now;
    else
      room.own_seq.erase(key);
  }
  if (seq > UNDO_REACH) room.own_seq_before.erase(room.own_seq_before.begin(), room.own_seq_before.lower_bound(seq - UNDO_REACH));
}

}  // namespace

void room_connecting(EditorState& state) {
  state.room.link = RoomLink::CONNECTING;
  state.room.size = {state.document.columns, state.document.rows};
}

void room_piece(EditorState& state, const ArtPiece& piece) {
  state.room.ordered = piece;
  state.room.own_seq.clear();
  state.room.own_seq_before.clear();
  show_ordered(state);
}

void room_joined(EditorState& state, int own_id) {
  SharedRoom& room = state.room;
  room.link = RoomLink::JOINED;
  if (!own_person(room, own_id)) room.own_ids.push_back(own_id);
  room.peers.clear();
  room.cursor_out = room.cursor_shown = state.cursor;  // for the others to see where it is
}

void room_dropped(EditorState& state) {
  state.room.link = RoomLink::RECONNECTING;
  state.room.peers.clear();
}

void room_peer_joined(EditorState& state, int id, const std::string& nick) {
  if (own_person(state.room, id)) return;
  std::vector<RoomPeer>& peers = state.room.peers;
  std::erase_if(peers, [&](const RoomPeer& peer) { return peer.id == id; });
  peers.push_back({id, nick, std::nullopt, peer_colour(id)});
  // The newcomer knows nobody's cursor until it moves.
  state.room.cursor_out = state.room.cursor_shown = state.cursor;
}

void room_peer_left(EditorState& state, int id) {
  std::erase_if(state.room.peers, [&](const RoomPeer& peer) { return peer.id == id; });
}

void room_peer_pointed(EditorState& state, int id, std::optional<ArtPlace> place) {
  for (RoomPeer& peer : state.room.peers)
    if (peer.id == id) peer.cursor = place;
}

void room_change(EditorState& state, int person, std::uint64_t seq, const Edit& edit,
                 std::optional<std::uint64_t> undo_of) {
  SharedRoom& room = state.room;
  const bool own = own_person(room, person);
  // The own change seen back: the document has had it since it was made.
  const bool seen_back = own && !room.sent.empty() && room.sent.front() == OwnChange{edit, undo_of};
  if (seen_back) forget_oldest_sent(room);
  note_ordered(room, own, seq, edit, undo_of);
  if (seen_back) return;
  if (edit.size) {
    apply(state.document, Edit{edit.size, {}});
    room.size = *edit.size;
    hold_in_document(state);
  }
  for (const CellChange& cell : edit.cells) {
    if (!state.in_document(cell.place) || sent_at(room, cell.place) > 0) continue;
    state.document.at(cell.place.column, cell.place.row) = cell.cell;
    state.changed.push_back(cell.place);
  }
}

void room_refused(EditorState& state, const std::string& why) {
  SharedRoom& room = state.room;
  state.art.status = why;
  if (room.sent.empty()) return;
  const OwnChange refused = forget_oldest_sent(room);
  if (refused.edit.size) {
    show_ordered(state);
    return;
  }
  for (const CellChange& cell : refused.edit.cells) {
    if (!state.in_document(cell.place) || sent_at(room, cell.place) > 0) continue;
    state.document.at(cell.place.column, cell.place.row) = room.ordered.at(cell.place.column, cell.place.row);
    state.changed.push_back(cell.place);
  }
}

void room_after_input(EditorState& state) {
  SharedRoom& room = state.room;
  if (room.link == RoomLink::NONE) return;
  const bool undoing = std::exchange(room.undoing, false);
  const ArtSize size{state.document.columns, state.document.rows};
  if (size != room.size) {
    hand_on(room, {Edit{size, {}}, std::nullopt});
    room.size = size;
  }
  std::set<std::int64_t> handed;
  for (ArtPlace place : state.changed) {
    if (!state.in_document(place) || !handed.insert(room_cell_key(place)).second) continue;
    // An undo of a cell whose own change the room has ordered names it; one
    // still on its way has no number yet.
    std::optional<std::uint64_t> undo_of;
    if (undoing && sent_at(room, place) == 0)
      if (std::uint64_t seq = own_seq_at(room, place)) undo_of = seq;
    // Drawn, a cell carries its code and colours alone.
    ArtCell& cell = state.document.at(place.column, place.row);
    cell = {cell.code, cell.foreground, cell.background};
    hand_on(room, {Edit{{}, {{place, cell}}}, undo_of});
  }
  if (state.cursor != room.cursor_shown) room.cursor_out = room.cursor_shown = state.cursor;
}

RoomOutgoing take_outgoing(EditorState& state) {
  return {std::exchange(state.room.outgoing, {}), std::exchange(state.room.cursor_out, std::nullopt)};
}

bool drawn_by_others(const SharedRoom& room, ArtPlace place) {
  return room.link != RoomLink::NONE && sent_at(room, place) == 0 && own_seq_at(room, place) == 0;
}

std::string kept_cells_status(std::size_t cells) {
  return cells == 1 ? "Nie cofni\u0119to 1 cudzej kom\u00f3rki"
                    : "Nie cofni\u0119to " + std::to_string(cells) + " cudzych kom\u00f3rek";
}

int peer_colour(int id) { return PEER_COLOURS[static_cast<std::size_t>(id) % PEER_COLOURS.size()]; }
