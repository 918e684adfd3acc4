// The cost of undo: the drawing loop on a console face of its own that hands
// it 1,000,000 painted steps, then as many undos, then Esc. Prints the rows
// of bench/run's table: time per step and the peak memory of the process.
#include <sys/resource.h>

#include <cstdio>
#include <vector>

#include "console_face.h"
#include "console.h"
#include "keys.h"
#include "new_drawing.h"
#include "timing.h"

namespace {

constexpr int STEPS = 1'000'000;
constexpr int BATCH = 1000;  // codes a look hands out, as a fast typist's burst

class StepsFace : public ConsoleFace {
 public:
  void show(const Screen&) override {}
  void wait_for_keys(std::int64_t, bool, std::vector<int>& codes) override {
    for (int i = 0; i < BATCH; ++i) {
      if (painted_ < STEPS) {
        if (painted_++ == 0) paint_start_ = now_us();
        codes.insert(codes.end(), {0, SCAN_RIGHT});
      } else if (undone_ < STEPS) {
        if (undone_++ == 0) undo_start_ = now_us();
        codes.push_back('u');
      } else {
        undo_end_ = now_us();
        codes.push_back(27);
        return;
      }
    }
  }
  std::int64_t now_us() override { return clock_now_us(); }
  void sound(int) override {}
  void ring_bell() override {}

  double paint_us_per_step() const { return double(undo_start_ - paint_start_) / STEPS; }
  double undo_us_per_step() const { return double(undo_end_ - undo_start_) / STEPS; }

 private:
  int painted_ = 0, undone_ = 0;
  std::int64_t paint_start_ = 0, undo_start_ = 0, undo_end_ = 0;
};

}  // namespace

int main() {
  StepsFace steps;
  ProgramExit end = run_console_program(steps, draw_new_picture);
  if (end.code != 0) {
    std::fprintf(stderr, "undo_bench: the picture was not back as it began\n");
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  double paint = steps.paint_us_per_step(), undo = steps.undo_us_per_step();
  double peak_mib = usage.ru_maxrss / 1024.0;
  std::printf("| 1,000,000 painted steps, then undone (per step) | %.3f µs painting, %.3f µs undoing | — | < 1 µs | %s |\n",
              paint, undo, paint < 1 && undo < 1 ? "yes" : "no");
  std::printf("| peak memory of those 1,000,000 steps and their undo | %.1f MiB | — | < 64 MiB | %s |\n", peak_mib,
              peak_mib < 64 ? "yes" : "no");
  return 0;
}
