// Edits of a piece as values: what a tool, a paste, a key or another person
// drawing in the same piece changes is an Edit; apply makes it and returns
// the Edit that takes it back, which the history keeps. Nothing here touches
// the console or a file, so the editor, its tests and the server share it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "art.h"

// A cell of a piece, column and row from 0.
struct ArtPlace {
  int column = 0, row = 0;
  bool operator==(const ArtPlace&) const = default;
};

// A cell of the piece and what it is to hold.
struct CellChange {
  ArtPlace place;
  ArtCell cell;
  bool operator==(const CellChange&) const = default;
};

struct ArtSize {
  int columns = 0, rows = 0;
  bool operator==(const ArtSize&) const = default;
};

// One edit: first the piece takes a new size where `size` is set (cells cut
// off go, new cells are blank), then the cells are written in order. Places
// outside the piece are left out.
struct Edit {
  std::optional<ArtSize> size;
  std::vector<CellChange> cells;
  bool empty() const { return !size && cells.empty(); }
  bool operator==(const Edit&) const = default;
};

// The cells of a piece that the edit would leave as they are are dropped from
// it: a tool writes only what changes the piece.
Edit changing_only(const ArtPiece& piece, Edit edit);

// iCE colours on or off, each cell keeping its attribute byte: a bright
// background is blink without them and back.
void set_ice_colours_of(ArtPiece& piece, bool on);

// Makes the edit and returns its inverse: applied to the piece as the edit
// left it, the inverse brings back every cell and the size as they were.
Edit apply(ArtPiece& piece, const Edit& edit);

// The piece's history of edits for undo and redo: each step keeps the inverse
// of what it did, so a step costs what it changed, whatever the piece's size.
// A step may be built of several edits (a mouse stroke, press to release).
class EditHistory {
 public:
  // Applies the edit as a step of its own, made with the cursor at `cursor`;
  // an empty edit makes no step. The steps undone before can no longer be
  // redone.
  void apply_step(ArtPiece& piece, const Edit& edit, ArtPlace cursor);
  // An open step takes every edit until it is closed: a stroke is one step.
  void open_step(ArtPlace cursor);
  void apply_to_open_step(ArtPiece& piece, const Edit& edit);
  void close_step();
  // Closes the open step as made with the cursor at `cursor`: a stroke is
  // undone to where it ended.
  void close_step(ArtPlace cursor);
  bool step_open() const { return open_; }

  // Takes back the last step done, or does again the last undone; returns the
  // cursor where that step was made, or nothing when there is none. The
  // places it changed are added to `changed`, for what shows the piece (a
  // step that changes the piece's size changes every place: what shows it
  // sees that in the size).
  std::optional<ArtPlace> undo(ArtPiece& piece);
  std::optional<ArtPlace> redo(ArtPiece& piece);
  std::optional<ArtPlace> undo(ArtPiece& piece, std::vector<ArtPlace>& changed);
  std::optional<ArtPlace> redo(ArtPiece& piece, std::vector<ArtPlace>& changed);
  // The undo leaving as they are the cells for which `keep` is true (someone
  // else has drawn there since): a redo of the step then leaves them too.
  std::optional<ArtPlace> undo(ArtPiece& piece, std::vector<ArtPlace>& changed,
                               const std::function<bool(ArtPlace)>& keep);

  std::size_t steps_done() const { return done_; }
  bool can_redo() const { return done_ < steps_.size(); }
  void forget();

 private:
  // A step done holds the inverse of each of its edits, in the order they were
  // made; one undone holds the edits themselves, to be made again. The edits
  // of all steps lie one after another, their cells in one store, so that a
  // step of one cell costs a few dozen bytes.
  struct Recorded {
    std::size_t first_cell;
    std::uint32_t cell_count;
    std::int32_t columns = -1, rows = -1;  // the size the edit gives, -1 for none
  };
  struct Step {
    std::size_t first_edit;
    ArtPlace cursor;
  };
  void start_step(ArtPlace cursor);
  void record(const Edit& edit);
  Edit edit_at(std::size_t index) const;
  // The edit in the place of the one recorded at index.
  void put(std::size_t index, const Edit& edit);
  std::size_t edits_end(std::size_t step) const;
  std::optional<ArtPlace> move(ArtPiece& piece, std::size_t step, bool backwards, std::vector<ArtPlace>& changed,
                               const std::function<bool(ArtPlace)>& keep);

  std::deque<CellChange> cells_;
  std::deque<Recorded> edits_;
  std::deque<Step> steps_;  // [0, done_) done, the rest undone and redoable
  std::size_t done_ = 0;
  bool open_ = false;
  bool moved_cells_ = false;  // an edit's cells put at the store's end, out of order
};

// What a cell looks like as a text-mode cell: its code in the font (the low
// byte of a picture's glyph word) and the attribute video memory holds, bit 7
// blink or, with iCE colours, a bright background.
ScreenCell cell_look(const ArtCell& cell);

// The codes that draw no pixel: the cell shows its background alone.
bool blank_glyph(std::uint16_t code);
// The one colour a cell shows when it shows one alone (a blank code, a full
// block, or the same colour in front and behind), else -1.
int solid_colour(const ArtCell& cell);
// Two cells look alike on screen: one colour alone each, the same; or the
// same glyph in the same colours.
bool look_alike(const ArtCell& a, const ArtCell& b);
