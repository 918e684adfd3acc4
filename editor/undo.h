// The drawing loop's history of changes to the canvas, for undo and redo.
// Each step records only the cells it changed, so a step costs the same
// however long the history grows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "picture.h"

struct CellChange {
  std::uint8_t column, row;  // of the picture, from 1
  Cell before, after;
};

// A step's changes are changes [first, last) of the history; the cursor is
// where the step was made, in screen coordinates. A step over the whole
// canvas (a clear) keeps only the cells it changed: the canvas is to be
// shown again whole.
struct UndoStep {
  std::size_t first, last;
  int cursor_x, cursor_y;
  bool whole_canvas;
};

class UndoHistory {
 public:
  void forget();
  // Opens a step: the steps undone before it can no longer be redone.
  void begin_step(bool whole_canvas = false);
  void record(int column, int row, const Cell& before, const Cell& after);
  // Closes the open step; cursor_x and cursor_y tell where it was made.
  void end_step(int cursor_x, int cursor_y);
  bool step_open() const { return step_open_; }
  // Steps done and not undone.
  std::size_t steps_done() const { return done_; }

  // The step to undo (put back the before of its changes, last first) or to
  // redo (put back the after, first first); false when there is none.
  bool undo(UndoStep& step);
  bool redo(UndoStep& step);
  const CellChange& change(std::size_t index) const { return changes_[index]; }

 private:
  struct Step {
    std::size_t first_change;
    std::int16_t cursor_x, cursor_y;
    bool whole_canvas;
  };
  UndoStep step_at(std::size_t index) const;

  std::deque<CellChange> changes_;
  std::deque<Step> steps_;
  std::size_t done_ = 0;
  bool step_open_ = false;
};
