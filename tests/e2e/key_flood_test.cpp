// A flood of keys into the real terminal face: however much is typed, the
// program holds no more than a keyboard buffer's worth.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "pty_program.h"
#include "scenario.h"
#include "tmux_session.h"

namespace {

// A number from a /proc file of the process, after "field:"; -1 if none.
long proc_value(const std::string& pid, const std::string& file, const std::string& field) {
  std::ifstream in("/proc/" + pid + "/" + file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// Under AddressSanitizer, memory freed is kept back a while; here it is
// to be used again at once, as without it.
std::string without_quarantine(const std::string& program) {
  return "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0\" " + program;
}

class KeyFlood : public InTemporaryFolder {
 protected:
  // Types 15 million keys into the pane and waits until the program has
  // read them; false if it did not. peak_growth_kib: how much its peak
  // memory grew meanwhile (15 million codes kept would be 60 MB).
  static bool flood(TmuxSession& pane, const std::filesystem::path& folder, long& peak_growth_kib) {
    constexpr long FLOOD_BYTES = 3'000'000, PASTES = 5;
    std::ofstream(folder / "flood.txt") << std::string(FLOOD_BYTES, 'x');
    std::string pid = pane.program_pid();
    long peak_before = proc_value(pid, "status", "VmHWM"), read_before = proc_value(pid, "io", "rchar");
    if (peak_before <= 0 || read_before < 0) return false;
    for (int i = 0; i < PASTES; ++i) {
      pane.tmux({"load-buffer", (folder / "flood.txt").string()});
      pane.tmux({"paste-buffer", "-d"});
    }
    for (int i = 0; i < 1000 && proc_value(pid, "io", "rchar") - read_before < FLOOD_BYTES * PASTES; ++i)
      usleep(20'000);
    peak_growth_kib = proc_value(pid, "status", "VmHWM") - peak_before;
    return proc_value(pid, "io", "rchar") - read_before >= FLOOD_BYTES * PASTES;
  }
};

TEST_F(KeyFlood, KeysTypedWhileTheScreenIsTooSmallAreHeldOnlySoMany) {
  write_bytes("a.rsn", picture_bytes(patterned_picture(1)));
  TmuxSession pane(checked_command(without_quarantine(BAZGRWJU)), folder.string(), 79, 25);
  ASSERT_TRUE(pane.wait_for_text("Potrzebny terminal"));
  long growth = 0;
  ASSERT_TRUE(flood(pane, folder, growth));
  EXPECT_LT(growth, 2 * 1024) << "KiB";
  // Once the screen is back, the keys held act and the program goes on.
  pane.resize(80, 25);
  EXPECT_TRUE(pane.wait_for_text("Powtarzać?"));
}

// More than the keys held can take rings the bell once, as the console's
// own queue does when it overflows; those held still act.
TEST_F(KeyFlood, KeysDroppedWhileTheScreenIsTooSmallRingTheBellOnce) {
  write_bytes("a.rsn", picture_bytes(patterned_picture(1)));
  PtyProgram run(BAZGRWJU, folder.string(), {}, 79, 25);
  ASSERT_TRUE(run.wait_for("Potrzebny terminal"));
  run.drain(100);
  std::size_t before = run.output().size();
  for (int i = 0; i < 10; ++i) run.send(std::string(1000, 'x'));
  run.drain();
  EXPECT_EQ(std::count(run.output().begin() + before, run.output().end(), '\a'), 1);
  run.resize(80, 25);
  ASSERT_TRUE(run.wait_for("Powtarza"));
  run.type("n");
  EXPECT_NE(run.wait_for_end(std::chrono::seconds(5)), -1);
}

TEST_F(KeyFlood, KeysTypedDuringTheRevealAreQueuedOnlySoMany) {
  write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(2)));
  TmuxSession pane(checked_command(without_quarantine(BAZGR)), folder.string());
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
    return !lines.empty() && lines[1].find("█") != std::string::npos;
  }));
  long growth = 0;
  ASSERT_TRUE(flood(pane, folder, growth));
  EXPECT_LT(growth, 2 * 1024) << "KiB";
  EXPECT_TRUE(pane.wait_for_text("(M E N U)"));
}

}  // namespace
