/*
 * Keeps the changes of all steps in one flat list, and for each step the index of its first
 * change, so that a step ends where the next begins. The count done_ parts the steps that can be
 * undone from those after it, which can be redone. A step is begin_step, a record for each changed
 * cell, then end_step; undo and redo refuse while it is open.
 */
#include "undo.h"

void UndoHistory::forget() {
  changes_.clear();
  steps_.clear();
  done_ = 0;
  step_open_ = false;
}

void UndoHistory::begin_step(bool whole_canvas) {
  if (done_ < steps_.size()) {
    // The first undone step tells where the kept changes end, so it is read before steps_ drops
    // it.
    changes_.resize(steps_[done_].first_change);
    steps_.resize(done_);
  }
  steps_.push_back({changes_.size(), 0, 0, whole_canvas});
  ++done_;
  step_open_ = true;
}

void UndoHistory::record(const ChangedCell& change, const Cell& before) {
  changes_.push_back({static_cast<std::uint8_t>(change.place.column), static_cast<std::uint8_t>(change.place.row),
                      before, change.cell});
}

void UndoHistory::end_step(Place cursor) {
  steps_.back().cursor_column = static_cast<std::uint8_t>(cursor.column);
  steps_.back().cursor_row = static_cast<std::uint8_t>(cursor.row);
  step_open_ = false;
}

std::size_t UndoHistory::end_of_step(std::size_t index) const {
  return index + 1 < steps_.size() ? steps_[index + 1].first_change : changes_.size();
}

bool UndoHistory::undo(HistoryMove& move) {
  if (done_ == 0 || step_open_) return false;
  const Step& step = steps_[--done_];
  move = {{}, {step.cursor_column, step.cursor_row}, step.whole_canvas};
  for (std::size_t i = end_of_step(done_); i-- > step.first_change;)
    move.cells.push_back({{changes_[i].column, changes_[i].row}, changes_[i].before});
  return true;
}

bool UndoHistory::redo(HistoryMove& move) {
  if (done_ == steps_.size() || step_open_) return false;
  const Step& step = steps_[done_];
  move = {{}, {step.cursor_column, step.cursor_row}, step.whole_canvas};
  for (std::size_t i = step.first_change; i < end_of_step(done_); ++i)
    move.cells.push_back({{changes_[i].column, changes_[i].row}, changes_[i].after});
  ++done_;
  return true;
}
