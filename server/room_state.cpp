/*
 * Keeps a room's document and its numbered order of changes together. An edit is checked against
 * the document as it stands, then the cells' seqs, the document, the room's seq and the log move
 * on in one call; a refused edit touches none of them. The log holds changes with consecutive
 * seqs, which lets undo and resuming clients find a change by subtraction. A state built from a
 * snapshot starts with an empty log, so the changes before it can be neither undone nor sent
 * again.
 */
#include "room_state.h"

#include <algorithm>
#include <cstring>

#include "art_edit.h"

namespace {

std::size_t cell_index(const ArtPiece& doc, int x, int y) { return static_cast<std::size_t>(y) * doc.columns + x; }

// The cells that keep their place in a new size; the rest start blank (0).
template <class Value>
std::vector<Value> resized(const std::vector<Value>& values, int old_columns, int old_rows, int columns, int rows,
                           Value blank) {
  std::vector<Value> out(static_cast<std::size_t>(columns) * rows, blank);
  for (int y = 0; y < std::min(rows, old_rows); ++y)
    for (int x = 0; x < std::min(columns, old_columns); ++x)
      out[static_cast<std::size_t>(y) * columns + x] = values[static_cast<std::size_t>(y) * old_columns + x];
  return out;
}

std::optional<std::string> check(const RoomState& room, const RoomEdit& edit) {
  const Draw* draw = std::get_if<Draw>(&edit);
  if (!draw) return std::nullopt;
  const ArtPiece& doc = room.doc;
  if (draw->x >= doc.columns || draw->y >= doc.rows) return "the cell is outside the canvas";
  if (draw->block.background >= 8 && !doc.ice_colours) return "a bright background needs iCE colours";
  if (draw->undo_of) {
    if (room.cell_seq[cell_index(doc, draw->x, draw->y)] != *draw->undo_of)
      return "someone has drawn on the cell since: left as it is";
    // logged subtracts the log's first seq from this one, so an undo_of before that seq, or an
    // empty log, has to be refused here.
    if (room.log.empty() || room.log.front().change.seq > *draw->undo_of)
      return "the change is too old to undo";
  }
  return std::nullopt;
}

const LoggedChange& logged(const RoomState& room, std::uint64_t seq) {
  // With a log that starts at seq 101, change 105 is entry 4.
  return room.log[seq - room.log.front().change.seq];
}

}  // namespace

RoomState new_room_state() {
  ArtPiece doc;
  doc.columns = 80;
  doc.rows = 25;
  doc.cells.assign(80 * 25, BLANK_ART_CELL);
  return room_state_of(std::move(doc), 0, {});
}

std::string cell_seq_bytes(const std::vector<std::uint64_t>& cell_seq) {
  std::string bytes(cell_seq.size() * sizeof(std::uint64_t), '\0');
  if (!cell_seq.empty()) std::memcpy(bytes.data(), cell_seq.data(), bytes.size());
  return bytes;
}

std::vector<std::uint64_t> cell_seq_of(const std::string& bytes) {
  // Bytes past the last whole eight are left out; a count that does not fit the document is
  // replaced by zeros in room_state_of.
  std::vector<std::uint64_t> cell_seq(bytes.size() / sizeof(std::uint64_t));
  if (!cell_seq.empty()) std::memcpy(cell_seq.data(), bytes.data(), cell_seq.size() * sizeof(std::uint64_t));
  return cell_seq;
}

RoomState room_state_of(ArtPiece doc, std::uint64_t seq, std::vector<std::uint64_t> cell_seq) {
  if (cell_seq.size() != doc.cells.size()) cell_seq.assign(doc.cells.size(), 0);
  return RoomState{std::move(doc), seq, std::move(cell_seq), {}};
}

void apply_to_doc(ArtPiece& doc, const RoomEdit& edit) {
  std::visit(
      [&doc](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Draw>) {
          if (e.x < doc.columns && e.y < doc.rows) doc.at(e.x, e.y) = e.block;
        } else if constexpr (std::is_same_v<E, SauceChange>) {
          doc.sauce.title = e.title;
          doc.sauce.author = e.author;
          doc.sauce.group = e.group;
          doc.sauce.comments = e.comments;
        } else if constexpr (std::is_same_v<E, FlagChange>) {
          if (e.type == MessageType::ICE_COLORS)
            set_ice_colours_of(doc, e.value);
          else
            doc.nine_pixel_cells = e.value;
        } else if constexpr (std::is_same_v<E, FontChange>) {
          doc.sauce.font = e.font_name;
        } else {
          // The cells move first, as resized needs the old columns and rows that the next lines
          // replace.
          doc.cells = resized(doc.cells, doc.columns, doc.rows, e.columns, e.rows, BLANK_ART_CELL);
          doc.columns = e.columns;
          doc.rows = e.rows;
        }
      },
      edit);
}

std::variant<Change, ErrorReply> apply_edit(RoomState& room, int id, const RoomEdit& edit) {
  const Draw* draw = std::get_if<Draw>(&edit);
  if (std::optional<std::string> wrong = check(room, edit))
    return ErrorReply{*wrong, draw ? draw->undo_of : std::nullopt};
  Change change{id, room.seq + 1, edit};
  LoggedChange entry{change, 0};
  if (draw) {
    std::uint64_t& cell = room.cell_seq[cell_index(room.doc, draw->x, draw->y)];
    // Say changes 5 and then 9 draw on a cell that stood at 0, so 9 remembers 5. Undoing 9 as
    // change 10 sets the cell back to 5, and undoing 5 then passes check.
    entry.previous_cell_seq = cell;
    // An undone change gives the cell back to the change before it, so that
    // its maker's earlier change there can be undone in turn.
    cell = draw->undo_of ? logged(room, *draw->undo_of).previous_cell_seq : change.seq;
  }
  // Before apply_to_doc, which overwrites the old columns and rows that the seqs are still laid
  // out by.
  if (const CanvasSize* size = std::get_if<CanvasSize>(&edit))
    room.cell_seq = resized(room.cell_seq, room.doc.columns, room.doc.rows, size->columns, size->rows, std::uint64_t{0});
  apply_to_doc(room.doc, edit);
  room.seq = change.seq;
  // One entry for each seq, refused edits adding none, keeps the log's seqs consecutive even as
  // the oldest falls off.
  room.log.push_back(std::move(entry));
  if (room.log.size() > ROOM_LOG_CHANGES) room.log.pop_front();
  return change;
}

std::optional<std::vector<Change>> changes_after(const RoomState& room, std::uint64_t seq) {
  if (seq > room.seq) return std::nullopt;
  if (seq == room.seq) return std::vector<Change>{};
  // With a log of 11 to 20, seq 15 starts at entry 5, which is change 16; seq 10 gets all ten; seq
  // 9 gets nothing, as change 10 is gone.
  if (room.log.empty() || room.log.front().change.seq > seq + 1) return std::nullopt;
  std::vector<Change> changes;
  for (auto it = room.log.begin() + static_cast<std::ptrdiff_t>(seq + 1 - room.log.front().change.seq);
       it != room.log.end(); ++it)
    changes.push_back(it->change);
  return changes;
}
