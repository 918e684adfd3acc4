// The mouse in a real terminal: reports written to the pane paint, and the
// terminal stops sending them when the drawing loop ends, on every way out.
#include <gtest/gtest.h>

#include <csignal>

#include "editor_pane.h"
#include "pty_program.h"
#include "scenario.h"

namespace {

class Mouse : public InTemporaryFolder {
 protected:
  void SetUp() override {
    InTemporaryFolder::SetUp();
    write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(1)));
  }
};

TEST_F(Mouse, ReportsPaintTheCellsAndStopWhenTheLoopEnds) {
  TmuxSession pane(checked_command(BAZGR), folder.string());
  EXPECT_TRUE(mouse_flags_become(pane, MOUSE_OFF));
  ASSERT_TRUE(into_new_drawing(pane));
  ASSERT_TRUE(mouse_flags_become(pane, MOUSE_ON));
  // A drag along row 5 reported only at its ends, then an X10 click at (40, 10).
  pane.text(sgr_report(0, 30, 5) + sgr_report(32, 34, 5) + sgr_report(0, 34, 5, 'm'));
  pane.text(std::string("\033[M") + char(32) + char(32 + 40) + char(32 + 10) + "\033[M#" + char(32 + 40) +
            char(32 + 10));
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
    return pane_text(lines, 4, 29, 6) == U"▒▒▒▒▒ " && pane_text(lines, 9, 39, 1) == U"▒";
  }));
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for_text("Zapisać"));
  EXPECT_TRUE(mouse_flags_become(pane, MOUSE_OFF));
  // Reports the terminal would no longer send reach no question.
  pane.text(sgr_report(0, 30, 5) + sgr_report(0, 30, 5, 'm'));
  pane.keys({"n"});
  ASSERT_TRUE(pane.wait_for_text("Zakończyć"));
  pane.keys({"t"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0", std::chrono::seconds(20)));
  EXPECT_EQ(pane.tmux({"display", "-p", MOUSE_FLAGS}), MOUSE_OFF);
}

TEST_F(Mouse, ReportsOfALargerTerminalAreTakenWhereTheScreenStands) {
  // 100 x 30: the screen starts at column 11, row 3 of the terminal.
  TmuxSession pane(checked_command(BAZGR), folder.string(), 100, 30);
  ASSERT_TRUE(into_new_drawing(pane));
  ASSERT_TRUE(mouse_flags_become(pane, MOUSE_ON));
  pane.text(sgr_report(0, 40, 7) + sgr_report(0, 40, 7, 'm'));
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
    return pane_text(lines, 6, 39, 1) == U"▒";
  }));
  // Screen cell (30, 5), and only that: the cursor's start cell is blank.
  EXPECT_EQ(pane_text(pane.lines(), 5, 37, 1), U" ");
}

TEST_F(Mouse, BazgrMouseZeroAsksForNone) {
  TmuxSession pane(checked_command("BAZGR_MOUSE=0 " + std::string(BAZGR)), folder.string());
  ASSERT_TRUE(into_new_drawing(pane));
  pane.keys({"Right"});
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
    return pane_text(lines, 3, 28, 1) == U"▒";
  }));
  EXPECT_EQ(pane.tmux({"display", "-p", MOUSE_FLAGS}), MOUSE_OFF);
}

struct LoopExit {
  const char* name;
  std::string key;  // a tmux key name, or nothing for the signal
  int signal;
  int exit_code;
};

void PrintTo(const LoopExit& exit, std::ostream* out) { *out << exit.name; }

class MouseWaysOut : public Mouse, public ::testing::WithParamInterface<LoopExit> {};

TEST_P(MouseWaysOut, LeaveMouseReportsOff) {
  const LoopExit& exit = GetParam();
  TmuxSession pane(checked_command(BAZGR), folder.string());
  ASSERT_TRUE(into_new_drawing(pane));
  ASSERT_TRUE(mouse_flags_become(pane, MOUSE_ON));
  if (!exit.key.empty()) pane.keys({exit.key});
  if (exit.signal) run_command({"kill", "-" + std::to_string(exit.signal), pane.program_pid()});
  ASSERT_TRUE(pane.wait_for_text("EXIT=" + std::to_string(exit.exit_code), std::chrono::seconds(20)));
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));
  EXPECT_EQ(pane.tmux({"display", "-p", MOUSE_FLAGS}), MOUSE_OFF);
}

INSTANTIATE_TEST_SUITE_P(Loop, MouseWaysOut,
                         ::testing::Values(LoopExit{"ctrl-c", "C-c", 0, 255},
                                           LoopExit{"sigterm", "", SIGTERM, 128 + SIGTERM},
                                           LoopExit{"sighup", "", SIGHUP, 128 + SIGHUP},
                                           LoopExit{"sigsegv", "", SIGSEGV, 128 + SIGSEGV}),
                         [](const ::testing::TestParamInfo<LoopExit>& info) { return test_name(info.param.name); });

// Stopped in the loop, the shell's terminal sends no reports; after fg it does again.
TEST_F(Mouse, CtrlZStopsTheReportsAndFgBringsThemBack) {
  TmuxSession pane("exec bash --norc --noprofile -i", folder.string());
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
      if (line.find('$') != std::string::npos || line.find('#') != std::string::npos) return true;
    return false;
  }));
  pane.text(BAZGR);
  pane.keys({"Enter"});
  ASSERT_TRUE(into_new_drawing(pane));
  ASSERT_TRUE(mouse_flags_become(pane, MOUSE_ON));
  pane.keys({"C-z"});
  ASSERT_TRUE(pane.wait_for_text("Stopped"));
  EXPECT_TRUE(mouse_flags_become(pane, MOUSE_OFF));
  pane.text("fg");
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for_text("kolory:"));
  EXPECT_TRUE(mouse_flags_become(pane, MOUSE_ON));
  pane.text(sgr_report(0, 50, 12) + sgr_report(0, 50, 12, 'm'));
  EXPECT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
    return pane_text(lines, 11, 49, 1) == U"▒";
  }));
}

// On a terminal of the test's own: reports in pixels are asked for only
// where the terminal says it has them, once it has told its cell's size;
// any other terminal keeps reporting cells.
struct PixelAnswer {
  const char* name;
  std::string term;
  std::string answer;  // to the question whether the terminal has pixel reports
  bool pixels;
};

void PrintTo(const PixelAnswer& answer, std::ostream* out) { *out << answer.name; }

class PixelMouse : public Mouse, public ::testing::WithParamInterface<PixelAnswer> {};

TEST_P(PixelMouse, ReportsComeInPixelsOnlyWhereTheTerminalHasThem) {
  const PixelAnswer& c = GetParam();
  constexpr char ASKED[] = "\x1b[?1016$p", PIXELS_ON[] = "\x1b[?1016h", PIXELS_OFF[] = "\x1b[?1016l";
  PtyProgram run(BAZGR, folder.string(), {"TERM=" + c.term});
  ASSERT_TRUE(run.wait_for("Naciśnij"));
  run.type(" ");
  ASSERT_TRUE(run.wait_for("(M E N U)"));
  run.type("1");
  ASSERT_TRUE(run.wait_for("\x1b[?1006h"));
  run.drain();
  EXPECT_EQ(run.output().find(ASKED) != std::string::npos, c.term != "linux");
  run.send(c.answer);
  if (c.pixels) {
    ASSERT_TRUE(run.wait_for("\x1b[16t"));
    run.send("\x1b[6;16;8t");  // cells 8 pixels wide, 16 high
    ASSERT_TRUE(run.wait_for(PIXELS_ON));
  }
  run.drain();
  EXPECT_EQ(run.output().find(PIXELS_ON) != std::string::npos, c.pixels);
  // Cell (30, 5) as the terminal reports it: as cells, its pixels off the screen.
  const std::size_t before = run.output().size();
  run.send(c.pixels ? "\x1b[<0;236;76M\x1b[<0;236;76m" : "\x1b[<0;30;5M\x1b[<0;30;5m");
  run.drain();
  EXPECT_NE(run.output().find("\xe2\x96\x92", before), std::string::npos) << "the click painted";
  run.signal(SIGTERM);
  ASSERT_NE(run.wait_for_end(std::chrono::seconds(5)), -1);
  EXPECT_EQ(run.output().find(PIXELS_OFF, before) != std::string::npos, c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, PixelMouse,
    ::testing::Values(PixelAnswer{"has them", "xterm-256color", "\x1b[?1016;2$y", true},
                      PixelAnswer{"has them on already", "xterm-256color", "\x1b[?1016;1$y", true},
                      PixelAnswer{"does not know them", "xterm-256color", "\x1b[?1016;0$y", false},
                      PixelAnswer{"never has them", "xterm-256color", "\x1b[?1016;4$y", false},
                      PixelAnswer{"does not answer", "xterm-256color", "", false},
                      PixelAnswer{"linux console is not asked", "linux", "", false}),
    [](const ::testing::TestParamInfo<PixelAnswer>& info) { return test_name(info.param.name); });

}  // namespace
