#include "art_edit.h"

#include <algorithm>

namespace {

bool inside(const ArtPiece& piece, ArtPlace place) {
  return place.column >= 0 && place.row >= 0 && place.column < piece.columns && place.row < piece.rows;
}

// The piece at a new size, its cells kept where both sizes have them.
void resize(ArtPiece& piece, ArtSize size) {
  std::vector<ArtCell> cells(static_cast<std::size_t>(size.columns) * size.rows, BLANK_ART_CELL);
  for (int row = 0; row < std::min(piece.rows, size.rows); ++row)
    std::copy_n(piece.cells.begin() + static_cast<std::ptrdiff_t>(row) * piece.columns,
                std::min(piece.columns, size.columns),
                cells.begin() + static_cast<std::ptrdiff_t>(row) * size.columns);
  piece.cells = std::move(cells);
  piece.columns = size.columns;
  piece.rows = size.rows;
}

}  // namespace

Edit changing_only(const ArtPiece& piece, Edit edit) {
  if (edit.size) return edit;  // the cells are written on a piece of another size
  std::erase_if(edit.cells, [&](const CellChange& change) {
    return !inside(piece, change.place) || piece.at(change.place.column, change.place.row) == change.cell;
  });
  return edit;
}

Edit apply(ArtPiece& piece, const Edit& edit) {
  Edit inverse;
  if (edit.size && *edit.size != ArtSize{piece.columns, piece.rows}) {
    inverse.size = ArtSize{piece.columns, piece.rows};
    // The cells the new size cuts off, to come back with the old size.
    for (int row = 0; row < piece.rows; ++row)
      for (int column = 0; column < piece.columns; ++column)
        if ((column >= edit.size->columns || row >= edit.size->rows) && piece.at(column, row) != BLANK_ART_CELL)
          inverse.cells.push_back({{column, row}, piece.at(column, row)});
    resize(piece, *edit.size);
  }
  const std::size_t cut_cells = inverse.cells.size();
  inverse.cells.reserve(cut_cells + edit.cells.size());
  for (const CellChange& change : edit.cells) {
    if (!inside(piece, change.place)) continue;
    ArtCell& cell = piece.at(change.place.column, change.place.row);
    // A cell the old size did not have goes with the old size.
    if (!inverse.size || (change.place.column < inverse.size->columns && change.place.row < inverse.size->rows))
      inverse.cells.push_back({change.place, cell});
    cell = change.cell;
  }
  // Written back last first, so a cell changed twice ends as it began.
  std::reverse(inverse.cells.begin() + static_cast<std::ptrdiff_t>(cut_cells), inverse.cells.end());
  return inverse;
}

void EditHistory::start_step(ArtPlace cursor) {
  steps_.resize(done_);
  steps_.push_back({{}, cursor});
  ++done_;
}

void EditHistory::apply_step(ArtPiece& piece, const Edit& edit, ArtPlace cursor) {
  if (edit.empty()) return;
  close_step();
  start_step(cursor);
  steps_.back().edits.push_back(apply(piece, edit));
}

void EditHistory::open_step(ArtPlace cursor) {
  close_step();
  open_ = true;
  start_step(cursor);
}

void EditHistory::apply_to_open_step(ArtPiece& piece, const Edit& edit) {
  if (open_ && !edit.empty()) steps_.back().edits.push_back(apply(piece, edit));
}

void EditHistory::close_step() {
  if (!open_) return;
  open_ = false;
  // A stroke that changed nothing is no step.
  if (steps_.back().edits.empty()) {
    steps_.pop_back();
    --done_;
  }
}

void EditHistory::close_step(ArtPlace cursor) {
  if (open_) steps_.back().cursor = cursor;
  close_step();
}

std::optional<ArtPlace> EditHistory::undo(ArtPiece& piece) {
  close_step();
  if (done_ == 0) return std::nullopt;
  Step& step = steps_[--done_];
  // The inverses, last first; each leaves the edit that redoes it in its place.
  for (auto edit = step.edits.rbegin(); edit != step.edits.rend(); ++edit) *edit = apply(piece, *edit);
  return step.cursor;
}

std::optional<ArtPlace> EditHistory::redo(ArtPiece& piece) {
  close_step();
  if (done_ == steps_.size()) return std::nullopt;
  Step& step = steps_[done_++];
  for (Edit& edit : step.edits) edit = apply(piece, edit);
  return step.cursor;
}

void EditHistory::forget() {
  steps_.clear();
  done_ = 0;
  open_ = false;
}

ScreenCell cell_look(const ArtCell& cell) {
  return {static_cast<std::uint8_t>(cell.code & 0xFF), art_attr(cell)};
}

bool blank_glyph(std::uint16_t code) {
  const std::uint8_t shown = code & 0xFF;
  return shown == 0 || shown == ' ' || shown == 0xFF;
}

int solid_colour(const ArtCell& cell) {
  constexpr std::uint8_t FULL_BLOCK = 219;
  if (blank_glyph(cell.code)) return cell.background;
  if ((cell.code & 0xFF) == FULL_BLOCK || cell.foreground == cell.background) return cell.foreground;
  return -1;
}

bool look_alike(const ArtCell& a, const ArtCell& b) {
  const int solid = solid_colour(a);
  if (solid >= 0 || solid_colour(b) >= 0) return solid == solid_colour(b);
  return cell_look(a) == cell_look(b);
}
