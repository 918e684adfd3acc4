// The drawing loop's history of changes to the picture, for undo and redo.
// Each step records only the cells it changed, so a step costs the same
// however long the history grows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "changes.h"

// A step undone or redone: the cells to write back, in the order to write
// them, and the cursor where the step was made. A step over the whole canvas
// (a clear) keeps only the cells it changed: the canvas is to be shown again
// whole.
struct HistoryMove {
  Changes cells;
  Place cursor;
  bool whole_canvas = false;
};

class UndoHistory {
 public:
  void forget();
  // Opens a step: the steps undone before it can no longer be redone.
  void begin_step(bool whole_canvas = false);
  void record(const ChangedCell& change, const Cell& before);
  // Closes the open step, made with the cursor there.
  void end_step(Place cursor);
  bool step_open() const { return step_open_; }
  // Steps done and not undone.
  std::size_t steps_done() const { return done_; }

  // The step to undo (the cells as they were before it, last first) or to
  // redo (as it left them, first first); false when there is none.
  bool undo(HistoryMove& move);
  bool redo(HistoryMove& move);

 private:
  struct Recorded {
    std::uint8_t column, row;
    Cell before, after;
  };
  struct Step {
    std::size_t first_change;
    std::uint8_t cursor_column, cursor_row;
    bool whole_canvas;
  };
  // Changes [first, last) of the history are the step's.
  std::size_t end_of_step(std::size_t index) const;

  std::deque<Recorded> changes_;
  std::deque<Step> steps_;
  std::size_t done_ = 0;
  bool step_open_ = false;
};
