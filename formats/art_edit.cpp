/*
 * Changes a piece so that the change can be taken back: apply writes an edit and hands back its
 * inverse, and the history stores that inverse. Steps point to their first edit and edits to their
 * first cell, so a step ends where the next begins. Undo and redo share move, which applies each
 * stored edit and puts the inverse it gets in the same slot, so one record serves both directions.
 * An inverse fits the piece as its edit left it, which is why steps are undone newest first. The
 * free functions after the history judge cells by what they show.
 */
#include "art_edit.h"

#include <algorithm>

namespace {

bool inside(const ArtPiece& piece, ArtPlace place) {
  return place.column >= 0 && place.row >= 0 && place.column < piece.columns && place.row < piece.rows;
}

// The piece at a new size, its cells kept where both sizes have them.
void resize(ArtPiece& piece, ArtSize size) {
  // Another width moves the start of each row, so the cells go row by row into a new blank store.
  // From 80 x 25 to 100 x 20, 20 rows of 80 cells are copied, row 1 going from index 80 to index
  // 100, and the last 20 cells of each row stay blank.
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
  // The bounds are tested first, so that at() is not asked for a place the piece lacks.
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
    // The cut cells have to be saved before this, as resizing drops them.
    resize(piece, *edit.size);
  }
  // The inverse holds the cells cut off first, then those overwritten; the mark between them lets
  // the second part alone be turned round.
  const std::size_t cut_cells = inverse.cells.size();
  inverse.cells.reserve(cut_cells + edit.cells.size());
  // A cell going from A to B to C is saved as A, then B. Turned round, the inverse writes B, then
  // A, and leaves A.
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

std::size_t EditHistory::edits_end(std::size_t step) const {
  return step + 1 < steps_.size() ? steps_[step + 1].first_edit : edits_.size();
}

// Undone steps are dropped with their edits and cells before the new one goes in, as they fit a
// piece that is about to change.
void EditHistory::start_step(ArtPlace cursor) {
  if (done_ < steps_.size()) {
    const std::size_t first_dropped = steps_[done_].first_edit;
    // While cells lie in the order of their edits, those to keep end where the first dropped
    // edit's begin.
    std::size_t cells_kept = first_dropped < edits_.size() ? edits_[first_dropped].first_cell : cells_.size();
    // Once put has moved cells to the store's end, a kept edit may lie behind a dropped one, so
    // the furthest end of a kept edit counts. With kept edits at cells 0 to 4 and 12 to 19, 20
    // cells stay, though a dropped edit begins at 5.
    if (moved_cells_) {
      cells_kept = 0;
      for (std::size_t i = 0; i < first_dropped; ++i)
        cells_kept = std::max(cells_kept, edits_[i].first_cell + edits_[i].cell_count);
    }
    cells_.resize(cells_kept);
    edits_.resize(first_dropped);
    steps_.resize(done_);
  }
  steps_.push_back({edits_.size(), cursor});
  ++done_;
}

void EditHistory::record(const Edit& edit) {
  // The store's size before the insertion is where this edit's cells will begin.
  Recorded recorded{cells_.size(), static_cast<std::uint32_t>(edit.cells.size())};
  if (edit.size) {
    recorded.columns = edit.size->columns;
    recorded.rows = edit.size->rows;
  }
  cells_.insert(cells_.end(), edit.cells.begin(), edit.cells.end());
  edits_.push_back(recorded);
}

Edit EditHistory::edit_at(std::size_t index) const {
  const Recorded& recorded = edits_[index];
  Edit edit;
  if (recorded.columns >= 0) edit.size = ArtSize{recorded.columns, recorded.rows};
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(recorded.first_cell);
  edit.cells.assign(first, first + recorded.cell_count);
  return edit;
}

// The new edit takes the old one's slot, so the edit indexes held by the steps stay true.
void EditHistory::put(std::size_t index, const Edit& edit) {
  Recorded& recorded = edits_[index];
  recorded.columns = edit.size ? edit.size->columns : -1;
  recorded.rows = edit.size ? edit.size->rows : -1;
  // An inverse has no more cells than its edit unless the size changes.
  if (edit.cells.size() > recorded.cell_count) {
    // Writing more cells in the old space would run into the next edit's. Growing a piece and
    // drawing in the new part in one edit saves no cells there, but undoing it cuts the drawn ones
    // off, and redo needs them.
    recorded.first_cell = cells_.size();
    cells_.resize(cells_.size() + edit.cells.size());
    moved_cells_ = true;
  }
  recorded.cell_count = static_cast<std::uint32_t>(edit.cells.size());
  std::copy(edit.cells.begin(), edit.cells.end(), cells_.begin() + static_cast<std::ptrdiff_t>(recorded.first_cell));
}

void EditHistory::apply_step(ArtPiece& piece, const Edit& edit, ArtPlace cursor) {
  if (edit.empty()) return;
  // A stroke still open is ended first, as record adds to the newest step.
  close_step();
  start_step(cursor);
  record(apply(piece, edit));
}

void EditHistory::open_step(ArtPlace cursor) {
  close_step();
  open_ = true;
  start_step(cursor);
}

void EditHistory::apply_to_open_step(ArtPiece& piece, const Edit& edit) {
  // Without an open step the edit is not made either; making it would leave a change that undo
  // knows nothing of.
  if (open_ && !edit.empty()) record(apply(piece, edit));
}

void EditHistory::close_step() {
  if (!open_) return;
  open_ = false;
  // A stroke that changed nothing is no step.
  if (steps_.back().first_edit == edits_.size()) {
    // The open step is the last one, since start_step dropped any undone ones. Left in empty, it
    // would cost an undo that changes nothing.
    steps_.pop_back();
    --done_;
  }
}

void EditHistory::close_step(ArtPlace cursor) {
  // The cursor is set before closing, which may take the step away.
  if (open_) steps_.back().cursor = cursor;
  close_step();
}

std::optional<ArtPlace> EditHistory::move(ArtPiece& piece, std::size_t step, bool backwards,
                                          std::vector<ArtPlace>& changed, const std::function<bool(ArtPlace)>& keep) {
  const std::size_t first = steps_[step].first_edit, end = edits_end(step);
  // Undone, the inverses last first; each leaves the edit that redoes it in
  // its place, and the other way round.
  for (std::size_t i = first; i < end; ++i) {
    // With edits 3 to 5 in the step, undo takes 5, 4, 3 and redo takes 3, 4, 5.
    const std::size_t index = backwards ? end - 1 - (i - first) : i;
    Edit edit = edit_at(index);
    // Cells to keep leave the edit before it is applied, so the inverse stored for redo lacks them
    // too.
    if (keep && !edit.size) std::erase_if(edit.cells, [&](const CellChange& change) { return keep(change.place); });
    for (const CellChange& change : edit.cells) changed.push_back(change.place);
    put(index, apply(piece, edit));
  }
  return steps_[step].cursor;
}

std::optional<ArtPlace> EditHistory::undo(ArtPiece& piece, std::vector<ArtPlace>& changed,
                                          const std::function<bool(ArtPlace)>& keep) {
  close_step();
  if (done_ == 0) return std::nullopt;
  // Lowering done_ first gives the index of the last step done and makes that step the next one to
  // redo.
  return move(piece, --done_, true, changed, keep);
}

std::optional<ArtPlace> EditHistory::undo(ArtPiece& piece, std::vector<ArtPlace>& changed) {
  return undo(piece, changed, nullptr);
}

std::optional<ArtPlace> EditHistory::redo(ArtPiece& piece, std::vector<ArtPlace>& changed) {
  close_step();
  if (done_ == steps_.size()) return std::nullopt;
  return move(piece, done_++, false, changed, nullptr);
}

std::optional<ArtPlace> EditHistory::undo(ArtPiece& piece) {
  std::vector<ArtPlace> unused;
  return undo(piece, unused);
}

std::optional<ArtPlace> EditHistory::redo(ArtPiece& piece) {
  std::vector<ArtPlace> unused;
  return redo(piece, unused);
}

void EditHistory::forget() {
  cells_.clear();
  edits_.clear();
  steps_.clear();
  done_ = 0;
  open_ = false;
  moved_cells_ = false;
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
  // A solid cell against a patterned one compares a colour with -1, so they differ. A space on
  // background 4 and a full block in colour 4 both give 4 and are alike.
  if (solid >= 0 || solid_colour(b) >= 0) return solid == solid_colour(b);
  return cell_look(a) == cell_look(b);
}

// iCE colours on or off, each cell keeping its attribute byte: a bright
// background is blink without them and back.
void set_ice_colours_of(ArtPiece& piece, bool on) {
  if (piece.ice_colours == on) return;
  for (ArtCell& cell : piece.cells) {
    if (on && cell.blink) {
      // Blinking on background 1 becomes background 9 without blink, and the other branch turns it
      // back; art_attr gives the same byte for both.
      cell.blink = false;
      cell.background = static_cast<std::uint8_t>(cell.background + 8);
    } else if (!on && cell.background >= 8) {
      cell.blink = true;
      cell.background = static_cast<std::uint8_t>(cell.background - 8);
    }
  }
  piece.ice_colours = on;
}
