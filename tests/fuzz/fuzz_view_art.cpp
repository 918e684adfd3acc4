// Any bytes as art of any readable format, shown as the viewer shows art on
// a terminal of any size and looked over with any keys, under a delay or
// none: every view a scroll key gives stays within the piece, and without a
// delay the screen shows the piece's cells from the last view's top left and
// blanks beyond it. (Pieces beyond LARGEST_CHECKED_CELLS are only read.)
//
// The first byte picks the format (bits 0-1) and the delay (bit 2); the
// second the terminal's size; the third is how many key bytes follow, each a
// scroll key by its low bits or, under a delay, no key for a wait; the rest
// is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "art.h"
#include "art_view.h"
#include "console.h"
#include "format_round_trip.h"
#include "keys.h"
#include "script_face.h"

namespace {

constexpr Format FORMATS[] = {Format::ANSI, Format::XBIN, Format::BIN, Format::RSN};
constexpr int SCANS[] = {SCAN_UP, SCAN_DOWN, SCAN_LEFT, SCAN_RIGHT, SCAN_PAGE_UP, SCAN_PAGE_DOWN, SCAN_HOME, SCAN_END};
constexpr std::int64_t DELAY_US = 1'000'000;

// The screen shows the piece from the view's top left, blank beyond it.
void check_shown(const ShownArt& art, const ArtView& view) {
  for (int row = 0; row < view.rows; ++row)
    for (int column = 0; column < view.columns; ++column) {
      const int x = view.left + column, y = view.top + row;
      const ScreenCell& shown = screen().cell(column + 1, row + 1);
      if (x < art.cells.columns && y < art.cells.rows) {
        if (!(shown == art.cells.at(x, y))) std::abort();
      } else if (shown.code != ' ') {
        std::abort();
      }
    }
}

bool within(const CellGrid& cells, const ArtView& view) {
  return view.left >= 0 && view.top >= 0 && (view.left == 0 || view.left + view.columns <= cells.columns) &&
         (view.top == 0 || view.top + view.rows <= cells.rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const Format format = FORMATS[data[0] & 3];
  const bool delayed = data[0] & 4;
  const ScreenSize terminal{SCREEN_COLUMNS + (data[1] & 0x0F) * 8, SCREEN_ROWS + (data[1] >> 4) * 2};
  const std::size_t key_bytes = std::min<std::size_t>(data[2], size - 3);
  const std::span<const std::uint8_t> keys(data + 3, key_bytes), file(data + 3 + key_bytes, size - 3 - key_bytes);
  Diagnostics diagnostics;
  ArtPiece piece;
  try {
    piece = read_art(format, file, diagnostics);
  } catch (const FormatError&) {
    return 0;
  }
  if (piece.cells.size() > LARGEST_CHECKED_CELLS) return 0;
  ShownArt art{art_cells(piece, diagnostics), {piece.code_page, piece.ice_colours}, "fuzz", piece.sauce.title, 1, 15, ""};
  std::vector<int> codes;
  ArtView view = art_view_on(art.cells, terminal);
  if (!within(art.cells, view)) std::abort();
  for (std::uint8_t key : keys) {
    if (delayed && key & 0x80) {
      codes.push_back(SCRIPT_NO_KEY);
      continue;
    }
    const int scan = SCANS[key & 7];
    codes.insert(codes.end(), {0, scan});
    const std::optional<ArtView> moved = scrolled_view(art.cells, view, scan);
    if (!moved || !within(art.cells, *moved)) std::abort();
    if (scan == SCAN_HOME && (moved->left != 0 || moved->top != 0)) std::abort();
    if (!art_scrolls(art.cells, view) && !(*moved == view)) std::abort();
    view = *moved;
  }
  ScriptFace face(codes, terminal.columns, terminal.rows);
  run_script(face, [&] {
    view_art_piece(art, delayed ? DELAY_US : 0);
    return 0;
  });
  if (!delayed) check_shown(art, view);
  return 0;
}
