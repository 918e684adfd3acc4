// The art editor's cost against the piece's size: the editor on a console
// face of its own at 80 x 25 that shows every screen with the terminal face's
// painter (xterm-256color) and counts the bytes it writes. The same keys go
// to a piece of 80 x 25 and one of 80 x 10,000 rows: typing, the arrows and
// the colour keys, and each key's time to the screen shown after it and its
// bytes are compared. Then the large piece is opened from its ANSI file,
// flood-filled whole, and the heap it takes is weighed against its cells.
// Last, the shapes: a half-block line across the piece, corner to corner,
// and a filled ellipse as large as the piece, each timed from its Enter to
// the screen shown, with the bytes it sends.
// Prints the rows of bench/run's table.
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "art_editor.h"
#include "art_file.h"
#include "console.h"
#include "console_face.h"
#include "glyph_table.h"
#include "keys.h"
#include "xterm_painter.h"
#include "timing.h"

// Last: terminfo names its capabilities (columns, lines) by macros.
#include <term.h>

namespace {

constexpr int KEY_ROUNDS = 2000;
constexpr int ALT_F = 33, ALT_H = 35, ALT_L = 38, ALT_I = 23, SCAN_CTRL_UP = 141, SCAN_CTRL_END = 117;
constexpr int TALL_ROWS = 10'000;

// Hands the editor one key at a time and times each from the keys handed out
// to the next wait, which comes after the screen is shown.
class TimedKeysFace : public ConsoleFace {
 public:
  explicit TimedKeysFace(std::vector<std::vector<int>> keys)
      : keys_(std::move(keys)) {}

  void show(const Screen& screen) override { painter_.paint(screen); }
  void wait_for_keys(std::int64_t, bool, std::vector<int>& codes) override {
    if (next_ == 0) first_screen_ms = ms_since(started_);
    if (next_ > 0) {
      ms.push_back(ms_since(key_start_));
      bytes.push_back(static_cast<double>(painter_.bytes));
    }
    if (next_ == keys_.size()) {
      codes.push_back(27);
      codes.push_back('n');
      return;
    }
    painter_.bytes = 0;
    codes = keys_[next_++];
    key_start_ = Clock::now();
  }
  std::int64_t now_us() override { return clock_now_us(); }
  void sound(int) override {}
  void ring_bell() override {}
  void use_whole_terminal(bool) override {}
  ScreenSize screen_size() override { return {80, 25}; }

  std::vector<double> ms, bytes;
  double first_screen_ms = 0;

 private:
  std::vector<std::vector<int>> keys_;
  std::size_t next_ = 0;
  XtermPainter painter_;
  Clock::time_point started_ = Clock::now(), key_start_;
};

// A piece of varied cells, as art is.
ArtPiece varied_piece(int rows) {
  ArtPiece piece = new_art_piece({80, rows}, "20260101");
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < 80; ++column)
      piece.at(column, row) = {static_cast<std::uint16_t>(176 + (column * 7 + row) % 4),
                               static_cast<std::uint8_t>((column + row) % 16), static_cast<std::uint8_t>(row % 8)};
  return piece;
}

// Typing along a row, the arrows back and down within the first screen, and
// a colour step: keys whose screens are the same whatever the piece's size.
std::vector<std::vector<int>> everyday_keys() {
  std::vector<std::vector<int>> keys;
  for (int round = 0; round < KEY_ROUNDS; ++round) {
    keys.push_back({'a' + round % 26});
    keys.push_back({0, SCAN_DOWN});
    keys.push_back({0, SCAN_LEFT});
    keys.push_back({0, SCAN_CTRL_UP});
    if (round % 20 == 19) keys.push_back({0, SCAN_HOME}), keys.push_back({0, 119});  // Ctrl+Home
  }
  return keys;
}

struct KeyFigures {
  double median_ms, p99_ms, bytes_per_key;
};

KeyFigures run_keys(ArtPiece piece) {
  TimedKeysFace face(everyday_keys());
  ArtEditor editor = art_editor_for(std::move(piece), "/nonexistent/bench.ans", Format::ANSI);
  run_console_program(face, [&] { return run_art_editor(editor); });
  double bytes = 0;
  for (double b : face.bytes) bytes += b;
  return {percentile(face.ms, 0.5), percentile(face.ms, 0.99), bytes / static_cast<double>(face.bytes.size())};
}

// A shape from the top left corner to the bottom right one: its key, then
// End and Ctrl+End stretching it, then Enter: the Enter's time, and the
// time and bytes of all its keys, the previews' included.
struct ShapeFigures {
  double enter_ms, all_ms, all_bytes;
};

ShapeFigures run_shape(ArtPiece piece, bool pixels, int key) {
  std::vector<std::vector<int>> keys;
  if (pixels) keys.push_back({0, ALT_H});
  keys.insert(keys.end(), {{0, key}, {0, SCAN_END}, {0, SCAN_CTRL_END}});
  if (pixels) keys.push_back({0, SCAN_DOWN});  // the lower half of the last row
  keys.push_back({13});
  TimedKeysFace face(keys);
  ArtEditor editor = art_editor_for(std::move(piece), "/nonexistent/bench.ans", Format::ANSI);
  run_console_program(face, [&] { return run_art_editor(editor); });
  ShapeFigures figures{face.ms.back(), 0, 0};
  for (std::size_t i = 0; i < face.ms.size(); ++i) figures.all_ms += face.ms[i], figures.all_bytes += face.bytes[i];
  return figures;
}

// The heap in use, large blocks (which malloc maps apart) included.
std::size_t heap_bytes() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

const char* yes_no(bool met) { return met ? "yes" : "no"; }

}  // namespace

int main() {
  int status = 0;
  if (setupterm("xterm-256color", 1, &status) != 0) {
    std::fprintf(stderr, "art_editor_bench: no terminfo entry for xterm-256color\n");
    return 1;
  }
  KeyFigures small = run_keys(varied_piece(25)), tall = run_keys(varied_piece(TALL_ROWS));
  double time_ratio = tall.median_ms / small.median_ms, bytes_ratio = tall.bytes_per_key / small.bytes_per_key;
  std::printf("| art editor, a key to its screen (median, p99), 80 x 25 piece | %.4f ms, %.4f ms | — | — | — |\n",
              small.median_ms, small.p99_ms);
  std::printf("| the same keys, 80 x 10,000 piece | %.4f ms, %.4f ms | %.2f x the small piece's median | "
              "within 10 %% | %s |\n",
              tall.median_ms, tall.p99_ms, time_ratio, yes_no(time_ratio <= 1.10));
  std::printf("| bytes per key, 80 x 25 and 80 x 10,000 | %.1f, %.1f | %.3f x | within 10 %% | %s |\n",
              small.bytes_per_key, tall.bytes_per_key, bytes_ratio, yes_no(bytes_ratio <= 1.10 && bytes_ratio >= 0.90));

  // Opening: the ANSI file read and the first screen shown.
  Diagnostics diagnostics;
  const std::vector<std::uint8_t> file = write_art(Format::ANSI, varied_piece(TALL_ROWS), diagnostics);
  const std::size_t heap_before = heap_bytes();
  Clock::time_point start = Clock::now();
  ArtPiece read = read_art(Format::ANSI, file, diagnostics);
  double read_ms = ms_since(start);
  const std::size_t cell_bytes = read.cells.size() * sizeof(ArtCell);
  TimedKeysFace opening({{0, ALT_F}});
  ArtEditor editor = art_editor_for(std::move(read), "/nonexistent/bench.ans", Format::ANSI);
  const std::size_t heap_open = heap_bytes() - heap_before;
  // The fill: a blank piece, one flood fill over all its cells.
  editor.state.document.cells.assign(editor.state.document.cells.size(), BLANK_ART_CELL);
  run_console_program(opening, [&] { return run_art_editor(editor); });
  const std::size_t heap_filled = heap_bytes() - heap_before;
  const double open_ms = read_ms + opening.first_screen_ms;
  double fill_ms = opening.ms.at(0);
  std::printf("| opening an 80 x 10,000 ANSI file (%zu KiB): read and first screen | %.1f ms | — | ≤ 50 ms | %s |\n",
              file.size() / 1024, open_ms, yes_no(open_ms <= 50));
  std::printf("| a flood fill of the whole blank 80 x 10,000 piece, key to screen | %.1f ms | — | ≤ 100 ms | %s |\n",
              fill_ms, yes_no(fill_ms <= 100));
  std::printf("| heap of the open 80 x 10,000 piece, against its cells (%.1f MiB) | %.1f MiB, %.2f x | — | ≤ 3 x | %s |\n",
              cell_bytes / 1048576.0, heap_open / 1048576.0, double(heap_open) / double(cell_bytes),
              yes_no(heap_open <= 3 * cell_bytes));
  std::printf("| heap after the fill, its undo step included | %.1f MiB, %.2f x the cells | — | — | — |\n",
              heap_filled / 1048576.0, double(heap_filled) / double(cell_bytes));
  for (int rows : {25, TALL_ROWS}) {
    const ShapeFigures line = run_shape(varied_piece(rows), true, ALT_L);
    const ShapeFigures ellipse = run_shape(varied_piece(rows), false, ALT_I);
    for (auto [what, figures] : {std::pair{"a half-block line across", line}, {"a filled ellipse as large as", ellipse}})
      std::printf("| %s the 80 x %d piece: Enter to screen; its keys, previews included | %.3f ms; %.3f ms, "
                  "%.0f bytes | — | — | — |\n",
                  what, rows, figures.enter_ms, figures.all_ms, figures.all_bytes);
  }
  return 0;
}
