// A room's document and its order, as one value: every change of the room
// goes through apply_edit, which checks it against the document as it is
// now, applies it and numbers it. Pure: the server's room, the storage's
// replay and a client's copy all use it.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "protocol.h"

// The recent changes a room keeps for resuming clients and for undo.
constexpr std::size_t ROOM_LOG_CHANGES = 20000;

struct LoggedChange {
  Change change;
  // For a Draw: the seq of the change the cell showed before this one.
  std::uint64_t previous_cell_seq = 0;
};

struct RoomState {
  ArtPiece doc;
  std::uint64_t seq = 0;
  // The seq of the last change of each cell, row by row as doc.cells.
  std::vector<std::uint64_t> cell_seq;
  std::deque<LoggedChange> log;
};

// A new room's document: 80 x 25 blank cells.
RoomState new_room_state();
// A room of the document as it stands after seq, its cells' seqs as given
// (empty: all 0).
RoomState room_state_of(ArtPiece doc, std::uint64_t seq, std::vector<std::uint64_t> cell_seq);

// The cells' seqs as bytes, as a snapshot keeps them, and back.
std::string cell_seq_bytes(const std::vector<std::uint64_t>& cell_seq);
std::vector<std::uint64_t> cell_seq_of(const std::string& bytes);

// The edit by person id applied and numbered (room.seq + 1), or why it
// cannot be (the document unchanged).
std::variant<Change, ErrorReply> apply_edit(RoomState& room, int id, const RoomEdit& edit);

// The changes after seq, or nothing when the log no longer has them all.
std::optional<std::vector<Change>> changes_after(const RoomState& room, std::uint64_t seq);

// An edit applied to a document alone, unchecked (a client's copy of the
// room, where the server has checked it).
void apply_to_doc(ArtPiece& doc, const RoomEdit& edit);
