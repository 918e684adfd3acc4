#include "undo.h"

void UndoHistory::forget() {
  changes_.clear();
  steps_.clear();
  done_ = 0;
  step_open_ = false;
}

void UndoHistory::begin_step(bool whole_canvas) {
  if (done_ < steps_.size()) {
    changes_.resize(steps_[done_].first_change);
    steps_.resize(done_);
  }
  steps_.push_back({changes_.size(), 0, 0, whole_canvas});
  ++done_;
  step_open_ = true;
}

void UndoHistory::record(int column, int row, const Cell& before, const Cell& after) {
  changes_.push_back({static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), before, after});
}

void UndoHistory::end_step(int cursor_x, int cursor_y) {
  steps_.back().cursor_x = static_cast<std::int16_t>(cursor_x);
  steps_.back().cursor_y = static_cast<std::int16_t>(cursor_y);
  step_open_ = false;
}

UndoStep UndoHistory::step_at(std::size_t index) const {
  std::size_t last = index + 1 < steps_.size() ? steps_[index + 1].first_change : changes_.size();
  const Step& step = steps_[index];
  return {step.first_change, last, step.cursor_x, step.cursor_y, step.whole_canvas};
}

bool UndoHistory::undo(UndoStep& step) {
  if (done_ == 0 || step_open_) return false;
  step = step_at(--done_);
  return true;
}

bool UndoHistory::redo(UndoStep& step) {
  if (done_ == steps_.size() || step_open_) return false;
  step = step_at(done_++);
  return true;
}
