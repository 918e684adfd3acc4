// The cost of the drawing tools: the drawing loop on a console face of its own
// that shows every screen with the terminal face's painter (for
// xterm-256color, as terminfo describes it) and counts the bytes it writes,
// beside the bytes the changed cells need. Prints the rows of bench/run's
// table: a fill of the whole empty canvas, a 53-cell line drawn with the
// mouse (its preview included), and that line's preview moved by one cell.
#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "console_face.h"
#include "glyph_table.h"
#include "keys.h"
#include "new_drawing.h"
#include "painter.h"
#include "xterm_painter.h"
#include "timing.h"

// Last: terminfo names its capabilities (columns, lines) by macros.
#include <term.h>

namespace {

constexpr int REPEATS = 1000;

enum Figure { NONE = -1, FILL, LINE, PREVIEW_MOVE, FIGURES };

// Codes handed to the loop at once; a figure is measured from its first
// step's codes to the screen shown after its last.
struct Step {
  std::vector<int> codes;
  Figure figure = NONE;
  bool ends_figure = true;
};

struct Measured {
  std::vector<double> ms, bytes, needed;
};

std::string terminfo(const char* name, int a, int b = 0) { return tiparm(terminfo_string(name).c_str(), a, b); }

// The bytes a painter needs to show the cells that changed from one screen to
// the other and no more: a cursor move to each run of changed cells, a colour
// wherever the pen changes, each cell's glyph, and the cursor put back.
std::size_t needed_bytes(const Screen& before, const Screen& after, const GlyphTable& glyphs) {
  std::size_t bytes = 0;
  int foreground = -1, background = -1;
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    bool in_run = false;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      const ScreenCell& cell = after.cell(column, row);
      if (cell == before.cell(column, row)) {
        in_run = false;
        continue;
      }
      if (!in_run) bytes += terminfo("cup", row - 1, column - 1).size();
      in_run = true;
      int fg = terminal_colour(attr_foreground(cell.attr), ColourDepth::COLOURS_256).number;
      int bg = terminal_colour(attr_background(cell.attr), ColourDepth::COLOURS_256).number;
      if (fg != foreground) bytes += terminfo("setaf", fg).size();
      if (bg != background) bytes += terminfo("setab", bg).size();
      foreground = fg;
      background = bg;
      bytes += glyphs[cell.code].size();
    }
  }
  return bytes + terminfo("cup", after.cursor_row() - 1, after.cursor_column() - 1).size();
}

class PaintingFace : public ConsoleFace {
 public:
  explicit PaintingFace(std::vector<Step> steps)
      : steps_(std::move(steps)) {}

  void show(const Screen& screen) override {
    painter_.paint(screen);
    shown_ = screen;
  }
  void wait_for_keys(std::int64_t, bool, std::vector<int>& codes) override {
    if (next_ > 0 && steps_[next_ - 1].figure != NONE && steps_[next_ - 1].ends_figure) {
      Measured& figure = measured[steps_[next_ - 1].figure];
      figure.ms.push_back(ms_since(started_));
      figure.bytes.push_back(static_cast<double>(painter_.bytes));
      figure.needed.push_back(static_cast<double>(needed_bytes(before_, shown_, painter_.glyphs.cp852)));
    }
    if (next_ == steps_.size()) {
      codes.push_back(27);
      return;
    }
    const Step& step = steps_[next_];
    bool starts_figure = step.figure != NONE && (next_ == 0 || steps_[next_ - 1].figure != step.figure ||
                                                 steps_[next_ - 1].ends_figure);
    if (starts_figure) {
      before_ = shown_;
      painter_.bytes = 0;
      started_ = Clock::now();
    }
    codes = step.codes;
    ++next_;
  }
  std::int64_t now_us() override { return clock_now_us(); }
  void sound(int) override {}
  void ring_bell() override {}

  Measured measured[FIGURES];

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  XtermPainter painter_;
  Screen shown_, before_;
  Clock::time_point started_;
};

std::vector<int> mouse(MouseAction action, int x, int y) {
  return {mouse_code({action, MouseButton::LEFT, x, y})};
}

// The pen up and the cursor at the canvas's top left cell, screen (26, 2);
// then each figure REPEATS times, the picture put back by undo in between.
std::vector<Step> bench_steps() {
  const std::vector<int> UP = {0, SCAN_UP};
  const std::vector<Step> TO_TOP_LEFT = {{mouse(MouseAction::PRESS, 26, 2)}, {mouse(MouseAction::RELEASE, 26, 2)}};
  std::vector<Step> steps = {{{'a'}}};
  steps.insert(steps.end(), TO_TOP_LEFT.begin(), TO_TOP_LEFT.end());
  for (int i = 0; i < REPEATS; ++i) steps.insert(steps.end(), {{{'f'}, FILL}, {{'u'}}});
  for (int i = 0; i < REPEATS; ++i) {
    steps.insert(steps.end(), {{{'l'}, LINE, false},
                               {mouse(MouseAction::PRESS, 26, 2), LINE, false},
                               {mouse(MouseAction::DRAG, 78, 23), LINE, false},
                               {mouse(MouseAction::RELEASE, 78, 23), LINE},
                               {{'u'}}});
    steps.insert(steps.end(), TO_TOP_LEFT.begin(), TO_TOP_LEFT.end());
  }
  // The line from (1, 1) to (53, 22), its end dragged there with the mouse;
  // its end one row up by the arrow.
  for (int i = 0; i < REPEATS; ++i) {
    steps.insert(steps.end(), {{{'l'}},
                               {mouse(MouseAction::PRESS, 26, 2)},
                               {mouse(MouseAction::DRAG, 78, 23)},
                               {UP, PREVIEW_MOVE},
                               {{27}}});
    steps.insert(steps.end(), TO_TOP_LEFT.begin(), TO_TOP_LEFT.end());
  }
  return steps;
}


void report(const char* what, const Measured& m, const char* time_what) {
  double median = percentile(m.ms, 0.5), p99 = percentile(m.ms, 0.99);
  if (time_what)
    std::printf("| %s, %s (median, p99) | %.3f ms, %.3f ms | — | p99 ≤ 16 ms, a frame | %s |\n", what, time_what,
                median, p99, p99 <= 16 ? "yes" : "no");
  bool within = true;
  for (std::size_t i = 0; i < m.bytes.size(); ++i) within = within && m.bytes[i] <= m.needed[i];
  std::printf("| bytes written for %s | %.0f | %.0f (the changed cells) | ≤ reference | %s |\n", what,
              percentile(m.bytes, 0.5), percentile(m.needed, 0.5), within ? "yes" : "no");
}

}  // namespace

int main() {
  int status = 0;
  if (setupterm("xterm-256color", 1, &status) != 0) {
    std::fprintf(stderr, "tools_bench: no terminfo entry for xterm-256color\n");
    return 1;
  }
  PaintingFace face(bench_steps());
  ProgramExit end = run_console_program(face, draw_new_picture);
  if (end.code != 0) {
    std::fprintf(stderr, "tools_bench: the picture was not back as it began\n");
    return 1;
  }
  report("a fill of the whole empty canvas", face.measured[FILL], "key to painted screen");
  report("a 53-cell line with the mouse, its preview included", face.measured[LINE],
         "l to the screen after the release");
  report("that line's preview, its end moved one row", face.measured[PREVIEW_MOVE], nullptr);
  return 0;
}
